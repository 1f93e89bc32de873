import QtQuick

// The quote of the message a reply answers, above the reply's text (see MessageBubble).
Column {
    id: root

    required property MessageBubble bubble

    width: root.bubble.innerWidth

    ReplyQuoteCard {
        objectName: "message-quote"
        width: parent.width
        quote: root.bubble.quote
        maxLines: 2
        tappable: root.bubble.openQuoteAction !== null
        onTapped: root.bubble.openQuoteAction.call(null, root.bubble.quote)
    }

    Item {
        visible: root.bubble.hasText
        width: 1
        height: 6
    }
}
