/*
 * Turns the result of the help dialog into a position in a list of dialogs and opens the one found
 * there.
 */
#include "features/more/presentation/help_dialogs.h"

#include "core/state/qml_singleton.h"

namespace vesk {

HelpDialogs *HelpDialogs::create(QQmlEngine *, QJSEngine *)
{
    static HelpDialogs dialogs(nullptr);
    return lendToQml(dialogs);
}

void HelpDialogs::follow(const QVariant &result, const QList<QObject *> &dialogs) const
{
    bool isEntry = false;
    // No result becomes -1 and a result that is not a number leaves `isEntry` false; both stop at
    // the next check.
    const int entry = result.isValid() ? result.toInt(&isEntry) : -1;
    // The last test covers a list shorter than the entries: `About` is 3 and needs four dialogs.
    if (!isEntry || entry < HelpEntry::KeyboardShortcuts || entry > HelpEntry::About || entry >= dialogs.size())
        return;
    if (QObject *dialog = dialogs.at(entry))
        QMetaObject::invokeMethod(dialog, "open");
}

} // namespace vesk
