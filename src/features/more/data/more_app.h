#pragma once

#include <QString>
#include <optional>

namespace vesk {

// One app of the More area: an installed app of the organisation that opens one of the client's
// own routes, or an entry of the catalogue.
struct MoreApp {
    QString id;
    QString name;
    QString publisher;
    int icon = 0; // glyph of the icon font
    std::optional<QString> route; // the client route that opens the app

    friend bool operator==(const MoreApp &, const MoreApp &) = default;
};

size_t qHash(const MoreApp &app, size_t seed = 0);

} // namespace vesk
