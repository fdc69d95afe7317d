/*
 * Reads a linked social login from JSON; the provider is required, while id and email may stay
 * empty.
 */
#include "account/src/services/social_login.h"

namespace velto {

std::optional<SocialLogin> SocialLogin::fromJson(const Json& value) {
    const auto provider = json::optionalText(value, "provider");
    if (!value.is_object() || !provider) return std::nullopt;
    return SocialLogin{*provider, json::integer(value, "id"), json::optionalText(value, "email")};
}

}  // namespace velto
