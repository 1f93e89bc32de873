#pragma once

#include <QString>
#include <optional>

namespace vesk {

// What a keyboard paste into the composer turned out to be.
enum class PasteKind { plain, multiline, code, link, email };

struct PastedContent {
    PasteKind kind = PasteKind::plain;
    QString text; // what goes into the field

    friend bool operator==(const PastedContent &, const PastedContent &) = default;
};

// Normalises line endings, recognises a lone e-mail address or link, and fences a multi-line
// paste that reads as code so the message text keeps its layout.
PastedContent classifyPaste(const QString &pasted);

// A field's text with its caret, after an edit.
struct TextEdit {
    QString text;
    int cursor = 0;

    friend bool operator==(const TextEdit &, const TextEdit &) = default;
};

// `selectionStart`/`selectionEnd` are the field's selection (equal for a bare caret); a negative
// value means the field has no caret.
// Puts `marker` on both sides of the selection (caret after the closing marker), or twice at the
// caret with the caret between them when nothing is selected.
TextEdit wrapSelection(const QString &text, int selectionStart, int selectionEnd, const QString &marker);
// Replaces the selection (empty for a caret) by `insert`, caret after it; without a caret the
// text goes at the end.
TextEdit insertAtCursor(const QString &text, int selectionStart, int selectionEnd, const QString &insert);

} // namespace vesk
