/*
 * Checks what the composer does with text before a message leaves. Most tests come in pairs, a
 * table of named rows and a body that runs one call per row, on free functions, static helpers or
 * a fresh ComposerModel, so they share no state and can run in any order. The last pair is
 * different: it loads the compose bar into a QML scene and sends it real key events. Lengths and
 * cursor positions are counted in UTF-16 units throughout.
 */
#include "design_testkit.h"
#include "features/chat/presentation/composer/composer_model.h"
#include "features/chat/presentation/composer/composer_text.h"
#include "features/chat/presentation/media/chat_image_loader.h"
#include "features/chat/presentation/messages/custom_emoji_lookup.h"
#include "test_main.h"

#include <QKeyEvent>
#include <QQuickItem>

using namespace vesk;

// The composer's text work without a screen: paste classification, the two edits every
// insertion uses, the submission's length rule and mentions, and where emoji pictures come from
// and whether they carry the member's token.
class TstComposerText : public QObject {
    Q_OBJECT

private slots:
    // The kind travels as an int and is converted on both sides of the comparison. The text column
    // is what would be inserted, which differs from the paste when it is trimmed, fenced or has
    // its line ends changed.
    void classifiesPastes_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        QTest::newRow("link with spaces around")
            << "  https://example.org/a?b=1  " << int(PasteKind::link) << "https://example.org/a?b=1";
        // A paste is a link only if all of it is one; a word before it, or a space inside as in a
        // later row, makes it plain text.
        QTest::newRow("link after a word")
            << "see https://example.org" << int(PasteKind::plain) << "see https://example.org";
        QTest::newRow("WWW in capitals") << "WWW.example.org/page" << int(PasteKind::link) << "WWW.example.org/page";
        QTest::newRow("link with a space inside")
            << "https://example.org/a b" << int(PasteKind::plain) << "https://example.org/a b";
        QTest::newRow("e-mail") << " ada@example.org\n" << int(PasteKind::email) << "ada@example.org";
        QTest::newRow("mailto e-mail") << "mailto:ada@example.org" << int(PasteKind::email) << "mailto:ada@example.org";
        // Unlike "WWW", the "mailto:" prefix is matched in lower case only.
        QTest::newRow("Mailto in capitals is no e-mail")
            << "Mailto:ada@example.org" << int(PasteKind::plain) << "Mailto:ada@example.org";
        // Line ends are normalised before anything else, so even a blank paste comes back with
        // "\n". Its spaces stay, and the line break does not make it multiline.
        QTest::newRow("blank") << " \r\n " << int(PasteKind::plain) << " \n ";
        QTest::newRow("one line of code stays plain") << "int x = 1;" << int(PasteKind::plain) << "int x = 1;";
        QTest::newRow("CRLF lines") << "first\r\nsecond" << int(PasteKind::multiline) << "first\nsecond";
        QTest::newRow("lone CR") << "first\rsecond" << int(PasteKind::multiline) << "first\nsecond";
        QTest::newRow("three lines ending in ;") << "a;\nb;\nc;" << int(PasteKind::code) << "```\na;\nb;\nc;\n```";
        // One hint among three lines is not enough, so prose that happens to contain a brace is
        // left unfenced.
        QTest::newRow("prose with one brace") << "Dear team,\nthe plan is {\nregards" << int(PasteKind::multiline)
                                              << "Dear team,\nthe plan is {\nregards";
        // The first line gives two hints, its keyword and its closing semicolon. That is enough
        // for three lines even though the other two are ordinary words.
        QTest::newRow("a line counts twice")
            << "const a = 1;\nhello\nworld" << int(PasteKind::code) << "```\nconst a = 1;\nhello\nworld\n```";
        QTest::newRow("two hints of three lines")
            << "import x\nprint(x)\ny;" << int(PasteKind::code) << "```\nimport x\nprint(x)\ny;\n```";
        // Together with the row above, this places the threshold: "import x" is a single hint and
        // does not suffice for two lines, while adding "y;" brings a second one and turns the
        // paste into code.
        QTest::newRow("one hint of two lines")
            << "import x\nprint(x)" << int(PasteKind::multiline) << "import x\nprint(x)";
        // A paste that brings its own fence is trimmed around it and not fenced a second time.
        QTest::newRow("fenced already") << "\n```\nx = 1\n```\n" << int(PasteKind::code) << "```\nx = 1\n```";
        QTest::newRow("code is trimmed") << "\n\nSELECT a\nFROM b;\n\n"
                                         << int(PasteKind::code) << "```\nSELECT a\nFROM b;\n```";
        // Trimming is for links, e-mails and code. Multiline and plain text keep their outer
        // blanks, as this row and the last one show.
        QTest::newRow("multiline keeps its blank lines") << "\nhello\nthere\n"
                                                         << int(PasteKind::multiline) << "\nhello\nthere\n";
        QTest::newRow("plain keeps its spaces") << "  hello  " << int(PasteKind::plain) << "  hello  ";
    }

    void classifiesPastes()
    {
        QFETCH(QString, pasted);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const PastedContent result = classifyPaste(pasted);
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.text, text);
    }

    // Both edits share one set of columns; "value" is the marker for a wrap and the inserted text
    // for an insert. A start and end of -1 stand for a field without a caret.
    void editsTheText_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");

        // With nothing selected the cursor lands between the two markers, at 2, ready for typing.
        QTest::newRow("bold on an empty field") << "wrap"
                                                << "" << 0 << 0 << "**"
                                                << "****" << 2;
        // With a selection the cursor goes behind the closing marker: 4 before the word, 1 for the
        // marker, 5 for "hello" and 1 more make 11.
        QTest::newRow("italic on a word") << "wrap"
                                          << "say hello now" << 4 << 9 << "*"
                                          << "say *hello* now" << 11;
        // The start lies after the end, as when selecting from right to left. The two are put in
        // order first, so the result is the same as for 4 to 9.
        QTest::newRow("selection made backwards") << "wrap"
                                                  << "say hello now" << 9 << 4 << "~~"
                                                  << "say ~~hello~~ now" << 13;
        QTest::newRow("wrap at the caret") << "wrap"
                                           << "ab" << 1 << 1 << "`"
                                           << "a``b" << 2;
        QTest::newRow("wrap without a caret") << "wrap"
                                              << "ab" << -1 << -1 << "*"
                                              << "ab**" << 3;
        // An end of 9 in a text of two characters is brought back to 2, so the closing marker goes
        // at the end of the text.
        QTest::newRow("selection past the end") << "wrap"
                                                << "ab" << 1 << 9 << "*"
                                                << "a*b*" << 4;
        QTest::newRow("insert at the caret") << "insert"
                                             << "hi there" << 2 << 2 << "!"
                                             << "hi! there" << 3;
        // The seven characters before the selection and two units for the emoji put the cursor at
        // 9, behind the whole emoji and not in its middle.
        QTest::newRow("insert replaces the selection") << "insert"
                                                       << "I feel sad" << 7 << 10 << "😀"
                                                       << "I feel 😀" << 9;
        QTest::newRow("insert without a caret appends") << "insert"
                                                        << "hi" << -1 << -1 << " @Bo "
                                                        << "hi @Bo " << 7;
    }

    void editsTheText()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, value);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        const TextEdit done = edit == QLatin1String("wrap") ? wrapSelection(text, start, end, value)
                                                            : insertAtCursor(text, start, end, value);
        QCOMPARE(done.text, result);
        QCOMPARE(done.cursor, cursor);
    }

    // Lengths are UTF-16 units once trimmed: an emoji counts two, surrounding spaces none.
    void appliesTheLengthRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<bool>("overLimit");

        QTest::newRow("empty") << QString() << 0 << false << false << false;
        // An attachment makes a message without text sendable; the blank text still goes out
        // trimmed to nothing.
        QTest::newRow("spaces with an attachment") << "   " << 1 << true << false << false;
        // This row and the next fix where the counter appears: hidden at 7499, shown from 7500.
        QTest::newRow("7499") << QString(7499, u'a') << 0 << true << false << false;
        QTest::newRow("7500") << QString(7500, u'a') << 0 << true << true << false;
        // 8003 units as typed but 8000 once trimmed, which is the largest length that can still be
        // sent.
        QTest::newRow("8000 trimmed") << "  " + QString(8000, u'a') + "\n" << 0 << true << true << false;
        QTest::newRow("8001") << QString(8001, u'a') << 0 << false << true << true;
        // 7999 letters and two units for the emoji make 8001, one over the limit, although a
        // reader would count 8000 characters.
        QTest::newRow("7999 and an emoji") << QString(7999, u'a') + QStringLiteral("😀") << 0 << false << true << true;
    }

    void appliesTheLengthRule()
    {
        QFETCH(QString, text);
        QFETCH(int, attachments);
        QFETCH(bool, canSend);
        QFETCH(bool, counter);
        QFETCH(bool, overLimit);
        ComposerModel model;
        model.setText(text);
        // Any attachment will do for the rule; a GIF is the simplest to add, as it needs just a
        // name.
        for (int i = 0; i < attachments; ++i)
            model.addGif(QStringLiteral("bravo.gif"));
        QCOMPARE(model.canSend(), canSend);
        QCOMPARE(model.counterShown(), counter);
        QCOMPARE(model.overLimit(), overLimit);
        QCOMPARE(model.submission().text, text.trimmed());
    }

    // Only mentions still written stay; a person picked twice goes once; one without an id is
    // named in the text but never sent as an empty id.
    void keepsTheMentionsStillWritten()
    {
        ComposerModel model;
        const Person bo{QStringLiteral("u-bo"), QStringLiteral("Bo Berg")};
        const Person cy{QStringLiteral("u-cy"), QStringLiteral("Cy")};
        const Person label{QString(), QStringLiteral("guest.rita")};
        model.addMention(bo);
        model.addMention(cy);
        model.addMention(bo);
        model.addMention(label);
        // The text is set after the picks, and submission() compares the two. Cy was picked but is
        // not written, so he drops out; the others keep the order in which they were first picked.
        model.setText(QStringLiteral("@Bo Berg and @guest.rita, hello"));
        const ComposerSubmission submission = model.submission();
        QCOMPARE(submission.mentions, (QList<Person>{bo, label}));
        QCOMPARE(submission.mentionIds(), QStringList{QStringLiteral("u-bo")});

        // Picked mentions must go with the sent message; kept, they could attach themselves to the
        // next text that contains the same name.
        model.clearAfterSend();
        QVERIFY(model.submission().mentions.isEmpty());
    }

    // Own paste: the notice follows the kind; nothing happens for an empty clipboard; two
    // identical GIFs make two attachments and one removal leaves the other.
    void pastesAndAttaches()
    {
        ComposerModel model;
        // Nothing to paste gives an empty map rather than an edit that changes nothing, and the
        // kind stays at -1, which means no paste to announce.
        QVERIFY(model.pasteText(QString(), QStringLiteral("x"), 1, 1).isEmpty());
        QCOMPARE(model.pasteKindValue(), -1);
        // Recognised as a link, the paste loses its spaces before it is inserted. Four characters
        // of "see " and fifteen of the address put the cursor at 19.
        const QVariantMap edit = model.pasteText(QStringLiteral(" www.example.org "), QStringLiteral("see "), 4, 4);
        QCOMPARE(edit.value(QStringLiteral("text")).toString(), QStringLiteral("see www.example.org"));
        QCOMPARE(edit.value(QStringLiteral("cursor")).toInt(), 19);
        // The first argument chooses the language, false for English and true for French. A
        // multiline paste has no notice.
        QCOMPARE(model.pasteNotice(false, model.pasteKindValue()), QStringLiteral("Link detected"));
        QCOMPARE(model.pasteNotice(true, int(PasteKind::code)),
            QStringLiteral("Bloc de code détecté — la mise en forme est conservée"));
        QCOMPARE(model.pasteNotice(false, int(PasteKind::multiline)), QString());

        model.addGif(QStringLiteral("merci.gif"));
        model.addGif(QStringLiteral("merci.gif"));
        QCOMPARE(model.attachments().size(), 2);
        // The reference is built from the file name alone, so two identical GIFs have equal
        // references. That is why removal goes by index.
        QCOMPARE(model.attachments().first().fileRef, QStringLiteral("gif-merci.gif"));
        QCOMPARE(model.attachments().first().kind, MessageAttachmentKind::image);
        model.removeAttachment(1);
        QCOMPARE(model.attachments().size(), 1);
        // Sending also clears the paste kind, so that a notice about the old text does not stay on
        // an empty field.
        model.clearAfterSend();
        QCOMPARE(model.pasteKindValue(), -1);
        QVERIFY(model.attachments().isEmpty());
    }

    void resolvesEmojiAddresses_data()
    {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("url");

        // Just scheme, host and port are kept from the API base. A relative address therefore
        // starts at the root of the host, not below "/api/v1", and gives the same result as a
        // rooted one.
        QTest::newRow("relative with a port") << "http://chat.example:8443/api/v1"
                                              << "emojis/a.png"
                                              << "http://chat.example:8443/emojis/a.png";
        QTest::newRow("rooted") << "https://chat.example/api/v1"
                                << "/emojis/a.png"
                                << "https://chat.example/emojis/a.png";
        QTest::newRow("default port dropped") << "https://chat.example:443/api/v1"
                                              << "e.png"
                                              << "https://chat.example/e.png";
        QTest::newRow("absolute unchanged") << "https://chat.example/api/v1"
                                            << "https://cdn.example/e.png"
                                            << "https://cdn.example/e.png";
        // Without a base there is no origin to complete a relative address with, so there is no
        // address at all rather than a broken one.
        QTest::newRow("no origin") << ""
                                   << "emojis/a.png"
                                   << "";
        QTest::newRow("no picture") << "https://chat.example/api/v1"
                                    << ""
                                    << "";
    }

    void resolvesEmojiAddresses()
    {
        QFETCH(QString, apiBase);
        QFETCH(QString, imageUrl);
        QFETCH(QString, url);
        CustomEmoji emoji{QStringLiteral("e1"), QStringLiteral("shipit"), {}};
        // For the "no picture" row the field stays as it was initialised, so the row tests an
        // emoji without an address.
        if (!imageUrl.isEmpty())
            emoji.imageUrl = imageUrl;
        const QString origin = CustomEmojiLookup::originOf(apiBase);
        QCOMPARE(CustomEmojiLookup::urlOf(emoji, origin).value_or(QString()), url);
    }

    // The member's token goes only to the service's own origin, over https or to loopback.
    void sendsTheTokenOnlyToTheServiceOrigin_data()
    {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("token");

        QTest::newRow("same https origin") << "https://chat.example/api/v1"
                                           << "https://chat.example/e/1.png" << true;
        // Port 443 is what https uses when none is written, so both forms name the same origin.
        QTest::newRow("explicit default port") << "https://chat.example/api/v1"
                                               << "https://chat.example:443/e.png" << true;
        QTest::newRow("host in capitals") << "https://chat.example/api/v1"
                                          << "https://CHAT.example/e.png" << true;
        QTest::newRow("other host") << "https://chat.example/api/v1"
                                    << "https://cdn.example/e.png" << false;
        // The service's host is a mere prefix of this one. Hosts have to be compared whole; a test
        // on how the address begins would send the token to a stranger.
        QTest::newRow("look-alike host") << "https://chat.example/api/v1"
                                         << "https://chat.example.evil/e.png" << false;
        QTest::newRow("other port") << "https://chat.example/api/v1"
                                    << "https://chat.example:8443/e.png" << false;
        // Same origin, yet no token: over plain http it would be readable on the way. Loopback
        // addresses are exempt because that traffic stays on the machine.
        QTest::newRow("plain http to the service") << "http://chat.example/api/v1"
                                                   << "http://chat.example/e.png" << false;
        QTest::newRow("downgrade to http") << "https://chat.example/api/v1"
                                           << "http://chat.example/e.png" << false;
        QTest::newRow("loopback stand-in") << "http://127.0.0.1:4100/api/v1"
                                           << "http://127.0.0.1:4100/e.png" << true;
        QTest::newRow("localhost") << "http://localhost:4100/api/v1"
                                   << "http://localhost:4100/e.png" << true;
        // Being loopback is not enough by itself; the port must match too, since another local
        // program may be listening there.
        QTest::newRow("loopback other port") << "http://127.0.0.1:4100/api/v1"
                                             << "http://127.0.0.1:4200/e.png" << false;
        // What stands before the @ is user information, so the real host is "evil.example"
        // although the address begins like the service's own.
        QTest::newRow("user info smuggled") << "https://chat.example/api/v1"
                                            << "https://chat.example@evil.example/e" << false;
        QTest::newRow("no base") << ""
                                 << "https://chat.example/e.png" << false;
    }

    void sendsTheTokenOnlyToTheServiceOrigin()
    {
        QFETCH(QString, apiBase);
        QFETCH(QString, url);
        QFETCH(bool, token);
        QCOMPARE(ChatImageLoader::mayCarryToken(QUrl(url), apiBase), token);
    }

    // Enter sends once however long it is held (repeats and the release are the composer's);
    // Shift+Enter, and Enter where Enter does not send, are the field's new line.
    void sendsOnceForAHeldEnter_data()
    {
        QTest::addColumn<bool>("sendOnEnter");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("left");

        QTest::newRow("Enter") << true << Qt::KeyboardModifiers() << 1 << QString();
        // One press and three repeats make four line breaks. In the sending row the same four
        // events send once and leave the field empty.
        QTest::newRow("Shift+Enter") << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << "hi\n\n\n\n";
        QTest::newRow("Enter on the phone") << false << Qt::KeyboardModifiers() << 0 << "hi\n\n\n\n";
    }

    void sendsOnceForAHeldEnter()
    {
        QFETCH(bool, sendOnEnter);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, sent);
        QFETCH(QString, left);
        test::QmlScene scene({600, 200});
        // The bar is loaded with a submit action that counts its calls, so a second send caused by
        // a repeat would show as 2.
        QVERIFY(scene.load("import QtQuick\nimport Vesk.Chat\n"
                           "ComposeBar { property int sent: 0; submitAction: submission => sent++ }"));
        scene.root()->setProperty("sendOnEnter", sendOnEnter);
        QQuickItem *editor = scene.find(QStringLiteral("chat-composer-editor"));
        QVERIFY(editor);
        // Keys are sent to the window, which passes them on to the item with focus. Without this
        // the editor would not receive them.
        editor->forceActiveFocus();
        editor->setProperty("text", QStringLiteral("hi"));
        // The caret is put behind "hi", so that new lines are appended and the expected text does
        // not depend on where setting the text left it.
        editor->setProperty("cursorPosition", 2);
        const auto key = [&](QEvent::Type type, bool repeat) {
            QKeyEvent event(type, Qt::Key_Return, modifiers, QStringLiteral("\r"), repeat);
            QGuiApplication::sendEvent(&scene.view(), &event);
        };
        // A held key as the system reports it: one genuine press, then presses marked as repeats,
        // and a single release at the end.
        key(QEvent::KeyPress, false);
        for (int i = 0; i < 3; ++i)
            key(QEvent::KeyPress, true);
        key(QEvent::KeyRelease, false);
        QCOMPARE(scene.root()->property("sent").toInt(), sent);
        QCOMPARE(editor->property("text").toString(), left.isEmpty() ? QString() : left);
    }
};

VESK_TEST_MAIN(TstComposerText)
#include "tst_composer_text.moc"
