/*
 * Writes one gadget property by name through Qt's meta-object system.
 */
#include "core/settings/settings_fields.h"

#include <QMetaProperty>

namespace vesk {

bool writeSettingsField(const QMetaObject &type, void *gadget, const QString &field, const QVariant &value)
{
    const int index = type.indexOfProperty(field.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = type.property(index);
    if (!property.isWritable())
        return false;
    QVariant converted = value;
    if (property.isEnumType()) {
        bool ok = false;
        const int number = value.toInt(&ok);
        // Refuses numbers without an enumerator: 3 fails when the values run from 0 to 2.
        if (!ok || !property.enumerator().valueToKey(number))
            return false;
        // Copies the int's bytes into the enumeration's own type, which therefore must be
        // int-sized.
        converted = QVariant(property.metaType(), &number);
    } else if (!converted.convert(property.metaType())) {
        return false;
    }
    return property.writeOnGadget(gadget, converted);
}

} // namespace vesk
