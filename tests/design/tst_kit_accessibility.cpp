// What assistive technologies read of the kit's controls: role, name, states and actions, read
// through Qt's accessibility interfaces as the platform bridge reads them.
#include "design_testkit.h"
#include "test_main.h"

#include "design/controls/fluent_accessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// A snapshot of one accessible object, copied out of its interface so that it outlives later
// changes in the scene. Only `object` still refers to the live scene: it is not owned, and once
// the accessible object may have been replaced it serves for comparing addresses only.
struct Found {
    QObject *object = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QAccessible::State state;
    QStringList actions;
    QString text;
};

// Every object under `interface`, depth first, as the bridge lists them.
void collect(QAccessibleInterface *interface, QList<Found> &found)
{
    // A null or invalid interface ends this branch without an entry, so its children are not
    // visited either.
    if (interface == nullptr || !interface->isValid())
        return;
    Found node;
    node.object = interface->object();
    node.role = interface->role();
    node.name = interface->text(QAccessible::Name);
    node.state = interface->state();
    // Both sub-interfaces are optional: without an action interface the list of actions stays
    // empty, and without a text interface `text` holds just the value appended below.
    if (QAccessibleActionInterface *actions = interface->actionInterface())
        node.actions = actions->actionNames();
    // Content can be exposed by two routes, the text interface and the Value text. Both are
    // gathered in one string, so a field may have its text here twice; that suits a search for a
    // substring, not a comparison for equality.
    if (QAccessibleTextInterface *text = interface->textInterface())
        node.text = text->text(0, text->characterCount());
    node.text += interface->text(QAccessible::Value);
    // Added before the children are visited, so a parent stands ahead of its descendants in the
    // list. named() relies on this order when a name occurs more than once.
    found.append(node);
    for (int i = 0; i < interface->childCount(); ++i)
        collect(interface->child(i), found);
}

// What the window of `item` shows assistive technologies.
QList<Found> tree(QQuickItem *item)
{
    // Reads the tree afresh at each call, which is what lets QTRY_VERIFY poll it for a change. The
    // item must already be in a window; the window's own object comes first in the list, followed
    // by everything in it.
    QList<Found> found;
    collect(QAccessible::queryAccessibleInterface(item->window()), found);
    return found;
}

// One line of text for failure messages, with the role in hexadecimal. A node with role 43, the
// name Retry and the actions Press and SetFocus reads: role 2b "Retry" Press+SetFocus.
QString listing(const QList<Found> &found)
{
    QStringList lines;
    // Name and actions go in with a single arg() call, so a percent sign followed by a digit in a
    // control's name is not taken for a placeholder.
    for (const Found &node : found)
        lines << u"role %1 \"%2\" %3"_s.arg(int(node.role), 0, 16).arg(node.name, node.actions.join(u'+'));
    return lines.join(u"; "_s);
}

// The first node with exactly this name, which is the outermost one if a parent and its child
// share it, or null if there is none. The pointer leads into `found`: with a temporary list it is
// good only until the end of the full expression, so callers either read a state at once or copy
// the node.
const Found *named(const QList<Found> &found, const QString &name)
{
    for (const Found &node : found) {
        if (node.name == name)
            return &node;
    }
    return nullptr;
}

} // namespace

// Every test loads a scene of its own and reads it through tree(), so tests share no controls.
// What they do share is the accessibility switched on in initTestCase, which Qt Test runs before
// all of them.
class TestKitAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::useLanguage(false);
        // As when a screen reader starts listening.
        FluentAccessibility::create(nullptr, nullptr);
        // `active` is asked for only after this switch, so the check below sees the state that the
        // remaining tests run under.
        QAccessible::setActive(true);
        QVERIFY(FluentAccessibility::create(nullptr, nullptr)->active());
    }

    // Each row gives the QML of one control, the name to look it up by, its exact role, and the
    // states it must have. A state left out of a row is not checked, so the last column is a
    // minimum and not the full set.
    void controlsPresentRoleNameAndStates_data()
    {
        // The values of a row must follow in this order and have exactly these types, as Qt Test
        // stops the run on a mismatch. Hence the int() around each role and the byte array
        // literals for the QML.
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("states");

        const QStringList button{u"focusable"_s};
        QTest::newRow("button") << "FluentButton { label: \"Retry\"; pressAction: () => {} }"_ba << u"Retry"_s
                                << int(QAccessible::Button) << button;
        // Not interactive: only its label, as text, and disabled.
        QTest::newRow("button without action")
            << "FluentButton { label: \"Retry\" }"_ba << u"Retry"_s << int(QAccessible::StaticText) << QStringList{};
        QTest::newRow("icon button")
            << "FluentIconButton { icon: 0xF369; tooltip: \"Close\"; pressAction: () => {} }"_ba << u"Close"_s
            << int(QAccessible::Button) << button;
        QTest::newRow("selected icon button")
            << "FluentIconButton { icon: 0xF369; tooltip: \"Chat\"; selected: true; pressAction: () => {} }"_ba
            << u"Chat"_s << int(QAccessible::Button) << QStringList{u"focusable"_s, u"selected"_s};
        // The name picks the chevron and not the main part, which carries the tooltip "Call". The
        // main part is covered by the check on everything that can be acted on, at the end of the
        // test.
        QTest::newRow("split button chevron")
            << "FluentSplitButton { icon: 0xF369; tooltip: \"Call\"; menuTooltip: \"Call options\"; pressAction: () => {}; menuAction: () => {} }"_ba
            << u"Call options"_s << int(QAccessible::Button) << button;
        QTest::newRow("checked checkbox")
            << "FluentCheckbox { label: \"Remember\"; value: true; changeAction: v => {} }"_ba << u"Remember"_s
            << int(QAccessible::CheckBox) << QStringList{u"checkable"_s, u"checked"_s, u"focusable"_s};
        // Only `checkable` is asked for here; the row does not itself assert that `checked` is
        // off.
        QTest::newRow("switch off") << "FluentSwitch { label: \"Notify\"; value: false; changeAction: v => {} }"_ba
                                    << u"Notify"_s << int(QAccessible::CheckBox) << QStringList{u"checkable"_s};
        // Checked because its value, 1, equals the value of the group.
        QTest::newRow("radio") << "FluentRadio { label: \"Dark\"; value: 1; groupValue: 1; changeAction: v => {} }"_ba
                               << u"Dark"_s << int(QAccessible::RadioButton)
                               << QStringList{u"checkable"_s, u"checked"_s};
        QTest::newRow("tab") << "FluentTab { label: \"Files\"; selected: true; tapAction: () => {} }"_ba << u"Files"_s
                             << int(QAccessible::PageTab) << QStringList{u"selected"_s};
        QTest::newRow("checkable menu item")
            << "FluentMenuItem { label: \"Compact\"; checked: true; pressAction: () => {} }"_ba << u"Compact"_s
            << int(QAccessible::MenuItem) << QStringList{u"checkable"_s, u"checked"_s};
        // A menu that is closed must be reported as collapsed, and not merely lack the expanded
        // state.
        QTest::newRow("dropdown")
            << "FluentDropdown { label: \"Language\"; items: [\"en\", \"fr\"]; value: \"fr\"; changeAction: v => {} }"_ba
            << u"Language"_s << int(QAccessible::ComboBox)
            << QStringList{u"focusable"_s, u"expandable"_s, u"collapsed"_s};
        QTest::newRow("expanded section header")
            << "FluentSectionHeader { title: \"Pinned\"; expanded: true; toggleAction: () => {} }"_ba << u"Pinned"_s
            << int(QAccessible::Button) << QStringList{u"focusable"_s, u"expandable"_s, u"expanded"_s};
        QTest::newRow("filter pill with a menu")
            << "FluentFilterPill { label: \"Chats\"; menuAction: anchor => {}; menuOpen: true }"_ba << u"Chats"_s
            << int(QAccessible::Button) << QStringList{u"focusable"_s, u"expandable"_s, u"expanded"_s};
        QTest::newRow("text field") << "FluentTextInput { label: \"Email address\"; width: 200 }"_ba
                                    << u"Email address"_s << int(QAccessible::EditableText)
                                    << QStringList{u"focusable"_s};
        // With no label to read, the hint serves as the name.
        QTest::newRow("field without label") << "FluentTextInput { hint: \"Type a name\"; width: 200 }"_ba
                                             << u"Type a name"_s << int(QAccessible::EditableText) << QStringList{};
        QTest::newRow("multi-line field")
            << "FluentTextInput { label: \"Comment\"; maxLines: 3; width: 200 }"_ba << u"Comment"_s
            << int(QAccessible::EditableText) << QStringList{u"multiLine"_s};
        QTest::newRow("password field")
            << "FluentTextInput { label: \"Password\"; obscureText: true; text: \"hunter2\"; width: 200 }"_ba
            << u"Password"_s << int(QAccessible::EditableText) << QStringList{u"focusable"_s};
        QTest::newRow("search field") << "FluentSearchField { hint: \"Search\"; width: 200 }"_ba << u"Search"_s
                                      << int(QAccessible::EditableText) << QStringList{};
        // The name joins the emoji and the count with a space, so 👍 with a count of 3 is looked up
        // as "👍 3".
        QTest::newRow("reaction chip") << "ReactionChip { emoji: \"👍\"; count: 3; tapAction: () => {} }"_ba << u"👍 3"_s
                                       << int(QAccessible::Button) << button;
        // Without a tap it is not a button, though a long press or a right click still acts.
        QTest::newRow("reaction chip without tap")
            << "ReactionChip { emoji: \"👍\"; count: 3; secondaryTapAction: () => {} }"_ba << u"👍 3"_s
            << int(QAccessible::StaticText) << QStringList{};
        // Given both a label and a hint, the label is the name.
        QTest::newRow("people picker") << "FluentPeoplePicker { label: \"To\"; hint: \"Enter a name\"; width: 300 }"_ba
                                       << u"To"_s << int(QAccessible::EditableText) << QStringList{u"focusable"_s};
        // One picture for the group, named after all of its people, the fourth too.
        QTest::newRow("group of four")
            << "FluentAvatarGroup { people: [{name: \"Ada\"}, {name: \"Bo\"}, {name: \"Cy\"}, {name: \"Dee\"}] }"_ba
            << u"Ada, Bo, Cy, Dee"_s << int(QAccessible::Graphic) << QStringList{};
        QTest::newRow("group of one") << "FluentAvatarGroup { people: [{name: \"Ada\"}] }"_ba << u"Ada"_s
                                      << int(QAccessible::Graphic) << QStringList{};
        // The row takes no keyboard focus itself, yet must be reported as focusable, which
        // `accessibleFocusable` asks for apart from the focus policy.
        QTest::newRow("list row")
            << "FluentPressable { semanticLabel: \"general\"; accessibleRole: Accessible.ListItem; selected: true; focusPolicy: Qt.NoFocus; accessibleFocusable: true; tapAction: () => {} }"_ba
            << u"general"_s << int(QAccessible::ListItem) << QStringList{u"focusable"_s, u"selected"_s};
        QTest::newRow("avatar") << "FluentAvatar { name: \"Ada Lovelace\" }"_ba << u"Ada Lovelace"_s
                                << int(QAccessible::Graphic) << QStringList{};
        // The row names the dialog itself; the controls inside it are covered by the check on
        // everything that can be acted on.
        QTest::newRow("dialog") << "FluentDialog { title: \"New chat\"; windowWidth: 600; windowHeight: 400 }"_ba
                                << u"New chat"_s << int(QAccessible::Dialog) << QStringList{};
    }

    // Runs once per row: it loads the control in an Item, finds its node by name, then compares
    // role, states and actions. Two further checks go over the whole tree, beyond the named node.
    void controlsPresentRoleNameAndStates()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QStringList, states);

        test::QmlScene scene({400, 300});
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { " + control + " }"));
        // Kept in a variable because `node` points into it and is used until the end of the test.
        const QList<Found> found = tree(scene.root());
        const Found *node = named(found, name);
        // Must come before the first use of `node`. The message lists the whole tree, which shows
        // under what name the control did turn up.
        QVERIFY2(node != nullptr, qPrintable(u"nothing named \"%1\" in: %2"_s.arg(name, listing(found))));
        QCOMPARE(int(node->role), role);
        // Each state that the row names, read from the state flags by name.
        const std::map<QString, bool> flags{{u"focusable"_s, bool(node->state.focusable)},
            {u"disabled"_s, bool(node->state.disabled)}, {u"selected"_s, bool(node->state.selected)},
            {u"checkable"_s, bool(node->state.checkable)}, {u"checked"_s, bool(node->state.checked)},
            {u"multiLine"_s, bool(node->state.multiLine)}, {u"expandable"_s, bool(node->state.expandable)},
            {u"expanded"_s, bool(node->state.expanded)}, {u"collapsed"_s, bool(node->state.collapsed)}};
        // at() throws for a name that is not in the map, so a misspelt state in a row fails the
        // test instead of passing unnoticed.
        for (const QString &state : states)
            QVERIFY2(flags.at(state), qPrintable(state));
        // Being announced as a button or a check box promises that it can be pressed, so these two
        // roles must offer the press action. Other roles, such as radio buttons and tabs, are not
        // held to it here.
        if (role == int(QAccessible::Button) || role == int(QAccessible::CheckBox))
            QVERIFY2(node->actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(listing(found)));
        // Whatever else a screen reader can act on in it has a role and a name too (the close
        // button of a dialog, the main part of a split button).
        for (const Found &other : found) {
            // Either sign is enough: something that takes focus without offering an action needs a
            // role and a name as much as something that can be pressed.
            const bool actsOrFocuses = other.state.focusable || !other.actions.isEmpty();
            // The Client role counts as having no role.
            if (actsOrFocuses && (other.role == QAccessible::Client || other.name.isEmpty()))
                QFAIL(qPrintable(u"a control without role or name in: "_s + listing(found)));
        }
        // A picture is read once: what makes it up stays out of the tree.
        if (role == int(QAccessible::Graphic)) {
            // Counts over the whole window, which holds just the one control of the row. A group
            // of four people must therefore give 1, not one for the group and four more for its
            // avatars.
            const auto pictures = std::count_if(
                found.cbegin(), found.cend(), [](const Found &other) { return other.role == QAccessible::Graphic; });
            QVERIFY2(pictures == 1, qPrintable(listing(found)));
        }
    }

    // A drop-down is read as expanded while its menu is open, and as collapsed again once it
    // has closed.
    void expandedFollowsTheMenu()
    {
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item { FluentDropdown { label: "Language"; items: ["en", "fr"]; value: "fr"; changeAction: v => {} } }
        )"));
        // The window must be active before the Escape key is sent further down, since key handling
        // depends on focus within an active window.
        scene.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.view()));
        // Copied, because the list that named() points into is gone at the end of this statement.
        const Found before = *named(tree(scene.root()), u"Language"_s);
        QVERIFY(before.state.expandable && before.state.collapsed && !before.state.expanded);
        // Opens the menu through the accessibility action, as a screen reader would, with no mouse
        // or key event. The object is still the one just read, as nothing has changed in the scene
        // since.
        QAccessible::queryAccessibleInterface(before.object)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        // Each try builds the tree again, so the wait sees the new state as soon as it is
        // reported.
        QTRY_VERIFY(named(tree(scene.root()), u"Language"_s)->state.expanded);
        // Expanded and collapsed are separate flags, so one being set does not prove that the
        // other was cleared.
        QVERIFY(!named(tree(scene.root()), u"Language"_s)->state.collapsed);
        QTest::keyClick(&scene.view(), Qt::Key_Escape);
        QTRY_VERIFY(named(tree(scene.root()), u"Language"_s)->state.collapsed);
    }

    // An avatar without a name tells nothing, so it is not in the tree.
    void namelessAvatarStaysOut()
    {
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Design\nItem { FluentAvatar { name: \"\" } }"));
        // Looks for any picture at all and not for a name, as the avatar has none to be found by.
        for (const Found &node : tree(scene.root()))
            QVERIFY2(node.role != QAccessible::Graphic, qPrintable(listing(tree(scene.root()))));
    }

    // A hidden entry shows assistive technologies its label, never its text.
    void passwordTextStaysHidden()
    {
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            FluentTextInput { label: "Password"; obscureText: true; text: "hunter2"; width: 200 }
        )"));
        // `text` holds what both the text interface and the Value text gave, so together with the
        // name this covers three ways the password could be read out. Every node is looked at,
        // including the inner parts of the field.
        for (const Found &node : tree(scene.root()))
            QVERIFY2(!node.text.contains(u"hunter2"_s) && !node.name.contains(u"hunter2"_s), qPrintable(node.name));
    }

    // A pressable is a button only while it is interactive; when it turns interactive its
    // accessible object is made again, so assistive technologies, told of a new object, read the
    // new role (Qt 6.4 tells them nothing when an object's role changes).
    void roleFollowsInteractivity()
    {
        // The button's action depends on `ready`: null at first, a function once the property is
        // set.
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Item {
                property bool ready: false
                FluentButton { label: "Sign in"; pressAction: parent.ready ? () => {} : null }
            }
        )"));
        // The copy keeps the old role and the old object's address for comparison after the
        // change.
        const Found before = *named(tree(scene.root()), u"Sign in"_s);
        QCOMPARE(int(before.role), int(QAccessible::StaticText));
        QVERIFY(!before.actions.contains(QAccessibleActionInterface::pressAction()));
        scene.root()->setProperty("ready", true);
        // Read without waiting: the binding is evaluated again within setProperty, and the new
        // role must be in place by the time that call returns.
        const Found after = *named(tree(scene.root()), u"Sign in"_s);
        QCOMPARE(int(after.role), int(QAccessible::Button));
        // A different address shows that the object was replaced. The old pointer is compared only
        // and must not be followed, since its object may no longer exist.
        QVERIFY(after.object != before.object);
    }

    // Tab reaches a reaction chip that can be tapped, which then shows the focus ring; Enter
    // taps it. A chip without a tap is passed over.
    void reactionChipTakesTheKeyboard()
    {
        // Three controls in a row: a button, a chip with only a secondary tap, and a chip that can
        // be tapped. The first Tab lands on the button, and the second must pass over the middle
        // chip and land on the last.
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Row {
                property int taps: 0
                FluentButton { objectName: "before"; label: "Before"; pressAction: () => {} }
                ReactionChip { objectName: "quiet"; emoji: "🎉"; count: 2; secondaryTapAction: () => {} }
                ReactionChip { objectName: "chip"; emoji: "👍"; count: 3; tapAction: () => parent.taps++ }
            }
        )"));
        scene.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.view()));
        QTest::keyClick(&scene.view(), Qt::Key_Tab);
        QTRY_VERIFY(scene.find(u"before"_s)->hasActiveFocus());
        QTest::keyClick(&scene.view(), Qt::Key_Tab);
        QQuickItem *chip = scene.find(u"chip"_s);
        QTRY_VERIFY(chip->hasActiveFocus());
        // Focus alone is not enough: the ring has to show when the focus came by keyboard.
        QVERIFY(chip->property("visualFocus").toBool());
        QTRY_VERIFY(named(tree(scene.root()), u"👍 3"_s)->state.focused);
        QTest::keyClick(&scene.view(), Qt::Key_Return);
        // Exactly 1, so the press and release of one key click must not count as two taps.
        QCOMPARE(scene.root()->property("taps").toInt(), 1);
    }

    // The row under a list's keyboard cursor is where the keyboard is, for assistive
    // technologies, while the list itself holds the focus.
    void listRowFollowsTheCursor()
    {
        // No window is activated here, because the focused state has to come from
        // `accessibleFocused` alone and not from real keyboard focus.
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Column {
                property bool current: false
                FluentPressable {
                    semanticLabel: "general"; accessibleRole: Accessible.ListItem
                    focusPolicy: Qt.NoFocus; accessibleFocusable: true; accessibleFocused: parent.current
                    tapAction: () => {}
                }
            }
        )"));
        // The state is checked before the change too, so that a row always reported as focused
        // would fail.
        QVERIFY(!named(tree(scene.root()), u"general"_s)->state.focused);
        scene.root()->setProperty("current", true);
        QVERIFY(named(tree(scene.root()), u"general"_s)->state.focused);
    }

    // Keyboard focus on a control shows on the object assistive technologies read.
    void focusShowsOnTheControl()
    {
        // Two kinds of control, a button and a hidden text entry, so that the reported focus is
        // seen both arriving and moving on.
        test::QmlScene scene({400, 300});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Design
            Row {
                FluentButton { label: "First"; pressAction: () => {} }
                FluentTextInput { label: "Secret"; obscureText: true; width: 120 }
            }
        )"));
        scene.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.view()));
        QTest::keyClick(&scene.view(), Qt::Key_Tab);
        QTRY_VERIFY(named(tree(scene.root()), u"First"_s)->state.focused);
        QTest::keyClick(&scene.view(), Qt::Key_Tab);
        QTRY_VERIFY(named(tree(scene.root()), u"Secret"_s)->state.focused);
        // The focus must also have left the first control, or assistive technologies would be told
        // of two places at once.
        QVERIFY(!named(tree(scene.root()), u"First"_s)->state.focused);
    }
};

VESK_TEST_MAIN(TestKitAccessibility)
#include "tst_kit_accessibility.moc"
