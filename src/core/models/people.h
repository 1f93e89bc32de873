#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// Enumerations of the shared people and conversation records. QML reaches enum values only
// when they start with a capital, hence `Records.Available` for the record value `available`.
namespace records {
Q_NAMESPACE
QML_NAMED_ELEMENT(Records)

// The order is the order of the presence menu and of every table chosen by position.
enum class PresenceStatus { Available, Busy, Away, DoNotDisturb, Offline, OutOfOffice };
Q_ENUM_NS(PresenceStatus)

enum class GuestStatus { Verified, Unverified };
Q_ENUM_NS(GuestStatus)

enum class ConversationKind { OneToOne, Group, Meeting, Bot };
Q_ENUM_NS(ConversationKind)
} // namespace records

using records::ConversationKind;
using records::GuestStatus;
using records::PresenceStatus;

// A person as every screen shows it.
struct Person {
    Q_GADGET
    QML_VALUE_TYPE(person)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool isGuest READ isGuest)
    // Meaningful only for a guest.
    Q_PROPERTY(vesk::records::GuestStatus guestStatus READ guestStatusOfGuest)
    Q_PROPERTY(vesk::records::PresenceStatus presence MEMBER presence)
    Q_PROPERTY(bool isMe MEMBER isMe)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
    Q_PROPERTY(QString email MEMBER email)
public:
    QString id; // empty for a person known only by an address or a label
    QString name; // may be empty until the directory resolves it
    std::optional<GuestStatus> guestStatus; // absent for members
    PresenceStatus presence = PresenceStatus::Offline;
    bool isMe = false;
    QString avatarUrl; // empty when the service gives none
    QString email; // empty when unknown

    struct Changes {
        std::optional<QString> name;
    };
    Person copyWith(const Changes &changes) const;

    // `email` when there is one; otherwise an address made from the name at `placeholderDomain`.
    QString emailAddress(const QString &placeholderDomain) const;

    bool isGuest() const { return guestStatus.has_value(); }
    GuestStatus guestStatusOfGuest() const { return guestStatus.value_or(GuestStatus::Unverified); }

    friend bool operator==(const Person &, const Person &) = default;
};

} // namespace vesk
// Only implicitly shared members: rows of long lists move by memory copy when a list grows.
Q_DECLARE_TYPEINFO(vesk::Person, Q_RELOCATABLE_TYPE);
namespace vesk {

// A conversation of the rail: one-to-one, group, meeting chat or bot.
struct Conversation {
    Q_GADGET
    QML_VALUE_TYPE(conversation)
    Q_PROPERTY(bool noteToSelf MEMBER noteToSelf)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(vesk::records::ConversationKind kind MEMBER kind)
    // Qt 6.4 has no QML lists of custom value types: QML sees the people as a variant list.
    Q_PROPERTY(QVariantList participants READ participantList)
    Q_PROPERTY(QString preview MEMBER preview)
    Q_PROPERTY(QString timeLabel MEMBER timeLabel)
    Q_PROPERTY(bool unread MEMBER unread)
    Q_PROPERTY(int unreadCount MEMBER unreadCount)
    Q_PROPERTY(QString lastReadMessageId MEMBER lastReadMessageId)
    Q_PROPERTY(bool pinned MEMBER pinned)
    Q_PROPERTY(bool muted MEMBER muted)
    Q_PROPERTY(bool hidden MEMBER hidden)
    Q_PROPERTY(int unreadWeight READ unreadWeight)
public:
    bool noteToSelf = false;
    QString id;
    QString name;
    ConversationKind kind = ConversationKind::OneToOne;
    QList<Person> participants;
    QString preview;
    QString timeLabel;
    bool unread = false;
    int unreadCount = 0;
    QString lastReadMessageId; // empty when unknown
    bool pinned = false;
    bool muted = false;
    bool hidden = false;

    struct Changes {
        std::optional<QList<Person>> participants;
        std::optional<QString> preview;
        std::optional<QString> timeLabel;
        std::optional<bool> unread;
        std::optional<bool> pinned;
        std::optional<bool> muted;
        std::optional<bool> hidden;
    };
    Conversation copyWith(const Changes &changes) const;

    // What the conversation adds to the unread badge.
    int unreadWeight() const;
    QVariantList participantList() const;

    friend bool operator==(const Conversation &, const Conversation &) = default;
};

} // namespace vesk
Q_DECLARE_TYPEINFO(vesk::Conversation, Q_RELOCATABLE_TYPE);
namespace vesk {

} // namespace vesk
