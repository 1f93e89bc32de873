#pragma once

#include "core/capabilities/capabilities.h"

#include <QObject>
#include <functional>
#include <optional>

namespace vesk {

class Session;

// The service's feature flags, loaded once as soon as a usable session exists.
class CapabilitiesRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recordingPipelineDisponible READ recordingPipelineDisponible NOTIFY changed)
public:
    CapabilitiesRegistry(
        Session &session, CapabilitiesRepository &repository, std::function<bool()> canLoad, QObject *parent = nullptr);

    bool loaded() const { return m_capabilities.has_value(); }
    bool recordingPipelineDisponible() const;
    void rafraichir();

signals:
    void changed();

private:
    CapabilitiesRepository &m_repository;
    std::function<bool()> m_canLoad;
    std::optional<Capabilities> m_capabilities;
    // A session that opens both changes the session and starts the member's work, which each
    // ask: one request at a time answers both.
    bool m_loading = false;
};

} // namespace vesk
