#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spinewise {

class InfoDictionary;
class MailComposer;

/// A warning box's two texts.
struct Warning {
    std::string message;
    std::string informativeText;
};

/// "Send Feedback...": a new e-mail to the support address in the user's mail
/// program, its subject naming the version and source revision. The warning
/// to show instead, naming the address, when the dictionary lacks either
/// value or no mail program takes the message.
std::optional<Warning> sendFeedback(const InfoDictionary& info, const MailComposer& mail);

inline constexpr std::string_view kSupportAddress = "support@brightfold.com";

}  // namespace spinewise
