#pragma once

#include <QByteArray>
#include <QString>

namespace vesk::standin {

// A small PNG whose colours follow from `seed`, so every sample picture is the same on every run
// and different from its neighbours. Needs no image library: the stand-in links Qt Core only.
QByteArray sampleImage(const QString &seed, int width, int height);

} // namespace vesk::standin
