#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

namespace button_appearance_enum {
Q_NAMESPACE
QML_NAMED_ELEMENT(FluentButtonAppearance)
// The four looks of buttons and icon buttons.
enum class FluentButtonAppearance { Primary, Secondary, Subtle, Transparent };
Q_ENUM_NS(FluentButtonAppearance)
} // namespace button_appearance_enum
using button_appearance_enum::FluentButtonAppearance;

// "FluentButtonAppearance.primary" and so on.
QString toString(FluentButtonAppearance appearance);

} // namespace vesk
