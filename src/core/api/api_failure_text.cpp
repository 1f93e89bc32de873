/*
 * Maps a failure kind to one fixed sentence in either language. Only the kind is consulted, so two
 * failures with different statuses or codes but the same kind read alike.
 */
#include "core/api/api_failure_text.h"

namespace vesk {

QString apiFailureText(ApiFailureKind kind, bool french)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case ApiFailureKind::timeout:
        return french ? QStringLiteral("Le service a mis trop de temps à répondre. Réessayez.")
                      : QStringLiteral("The service took too long to answer. Try again.");
    // Cancelled requests without a status are classified as network too, so they would get this
    // text.
    case ApiFailureKind::network:
        return french ? QStringLiteral("Le service est injoignable. Vérifiez votre connexion.")
                      : QStringLiteral("The service could not be reached. Check your connection.");
    case ApiFailureKind::unauthorized:
        return french ? QStringLiteral("Accès refusé : votre session a peut-être expiré.")
                      : QStringLiteral("Access denied: your session may have expired.");
    case ApiFailureKind::notFound:
        return french ? QStringLiteral("Cet élément n'existe plus.") : QStringLiteral("This item no longer exists.");
    case ApiFailureKind::rateLimited:
        return french ? QStringLiteral("Trop de demandes. Réessayez dans quelques instants.")
                      : QStringLiteral("Too many requests. Try again in a moment.");
    case ApiFailureKind::malformed:
        return french ? QStringLiteral("La réponse du service n'a pas pu être lue.")
                      : QStringLiteral("The service's answer could not be read.");
    // Covers the 4xx statuses without a kind of their own, such as 409 or 422.
    case ApiFailureKind::business:
        return french ? QStringLiteral("Le service a refusé cette action.")
                      : QStringLiteral("The service refused this action.");
    case ApiFailureKind::server:
        return french ? QStringLiteral("Le service rencontre un problème. Réessayez plus tard.")
                      : QStringLiteral("The service is having trouble. Try again later.");
    }
    // A value outside the enumerators yields a null string.
    return {};
}

} // namespace vesk
