/*
 * Names the two transport-wide states a listener can be told of.
 */
#pragma once

#include <QObject>

namespace vesk::janus {

enum class JanusTransportState { connected, disconnected };

} // namespace vesk::janus
