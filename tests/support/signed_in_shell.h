#pragma once

#include <QString>
#include <memory>

namespace vesk {

class AppDependencies;
class RootApplication;

namespace standin {
class ChatEndpoints;
class IdentityEndpoints;
class StandInService;
} // namespace standin

// Loads the sample world of tests/support/sample (people, accounts, conversations) into the
// stand-in's endpoints; a rig cannot go on without it, so a failure ends the process.
void loadSampleWorld(
    standin::StandInService &service, standin::IdentityEndpoints &identity, standin::ChatEndpoints &chat);

// The client as a member finds it once signed in, for the screens' rigs: a container over the
// stand-in with its own folder and in-memory secrets, `userId`'s session open and started, a
// started root installed in AppScope. The rig goes to its first route and, at its end, installs
// nothing in AppScope before it lets the root and then the container go.
struct SignedInShell {
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
};

SignedInShell openSignedInShell(const standin::StandInService &service, standin::IdentityEndpoints &identity,
    const QString &folder, const QString &userId);

} // namespace vesk
