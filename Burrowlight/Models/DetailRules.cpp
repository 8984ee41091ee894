/*
 * Small free functions that decide which parts of the tunnel detail appear and what they hold: a
 * symbol for each forward kind, the caption and links of a read-only forward line, whether the
 * config and session sections show, and which tunnel's ssh command is shown.
 */
#include "Burrowlight/Models/DetailRules.h"

#include "Burrowlight/Core/Texts/TunnelTexts.h"

namespace burrowlight::detail {

using tunnelkit::Forward;

QString symbolName(Forward::Kind kind) {
    switch (kind) {
    case Forward::Kind::local:
        return QStringLiteral("arrow.right.circle");
    case Forward::Kind::remote:
        return QStringLiteral("arrow.left.circle");
    case Forward::Kind::dynamic:
        return QStringLiteral("network");
    case Forward::Kind::remoteDynamic:
        return QStringLiteral("network.badge.shield.half.filled");
    }
    // This is reached only for a value outside the four kinds, and gives no symbol.
    return {};
}

ForwardRowFacts forwardRowFacts(const Forward& forward, bool isConnected) {
    ForwardRowFacts facts;
    facts.caption = texts::title(forward.kind);
    if (!forward.note.empty()) {
        facts.caption += QStringLiteral(" · ") + QString::fromStdString(forward.note);
    }
    // A disabled forward keeps its caption but offers neither the copy button nor the link.
    if (!forward.isEnabled) {
        return facts;
    }
    const auto address = texts::browserAddress(forward);
    if (!address) {
        return facts;
    }
    facts.copyAddress = address;
    // Only a local forward on a connected tunnel gets a browser link. The address must form a
    // strict http URL with a host, or the link is left out while the copy button stays.
    if (forward.kind == Forward::Kind::local && isConnected) {
        const QUrl url(QStringLiteral("http://") + *address, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) {
            facts.browserURL = url;
        }
    }
    return facts;
}

bool showsConfigSection(const tunnelkit::Tunnel* saved, const std::optional<tunnelkit::ResolvedHost>& host) {
    if (!saved || !host) {
        return false;
    }
    // The section shows when the config resolves the stored name to another hostname, adds a proxy
    // jump, or brings forwards of its own.
    return host->hostname != saved->host || host->proxyJump || !host->forwards.empty();
}

bool showsSessionSection(const std::optional<tunnelkit::TunnelState>& state,
                         const tunnelkit::SessionInfo& session) {
    return state && state->isConnected() && !session.isEmpty();
}

std::optional<tunnelkit::Tunnel> sshCommandTunnel(const TunnelDraft& draft,
                                                  const std::optional<tunnelkit::Tunnel>& saved) {
    // A draft without problems shows its own tunnel, unsaved edits included.
    if (!draft.problem()) {
        return draft.makeTunnel();
    }
    return saved;
}

std::optional<QString> sshCommandText(const TunnelDraft& draft, const tunnelkit::Tunnel* saved,
                                      const tunnelkit::SSHCommandBuilder& builder) {
    // The tunnel of `sshCommandTunnel`, its command kept by the draft while its fields stay the same.
    if (!draft.problem()) {
        // This is the same choice as sshCommandTunnel, taken from the saved pointer. A new draft
        // with a problem has no saved tunnel and hides the section.
        return draft.commandLine(builder);
    }
    if (!saved) {
        return std::nullopt;
    }
    return draft.savedCommandLine(*saved, builder);
}

} // namespace burrowlight::detail
