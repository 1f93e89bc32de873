#pragma once

#include "core/realtime/vesk_event_stream.h"

namespace vesk::bench {

// A live link that delivers what the benchmark hands it.
class HandFedStream final : public VeskEventStream {
public:
    void connect() override { }
    void watch(const std::optional<QString> &) override { }
    void suivreAppel(const QString &, const QString &) override { }
    void cesserDeSuivreAppel() override { }
    bool declarerEtatMedia(const QString &, const MediaFlags &) override { return false; }
    void deliver(const VeskEvent &event) { emit events(event); }
};

} // namespace vesk::bench
