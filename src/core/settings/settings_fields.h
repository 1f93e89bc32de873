#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariant>

namespace vesk {

// Writes `value` into the gadget's property `field`, converted to its type (an enumeration
// takes its number); false for an unknown or read-only field or a value that does not convert.
bool writeSettingsField(const QMetaObject &type, void *gadget, const QString &field, const QVariant &value);

} // namespace vesk
