/*
 * Builds a feedback e-mail to the support address whose subject carries the short version and
 * source revision, or returns a warning naming the address instead.
 */
#include "app/Feedback.hpp"

#include "foundation/InfoDictionary.hpp"
#include "platform/MailComposer.hpp"

namespace spinewise {

std::optional<Warning> sendFeedback(const InfoDictionary& info, const MailComposer& mail) {
    const auto version = info.string("CFBundleShortVersionString");
    const auto revision = info.string("com.brightfold.spinewise.GitRevChecksum");
    const std::string address(kSupportAddress);
    // Short-circuit order: composeEmail is never called when either value is missing, so no mail
    // program opens and the warning is returned.
    if (version && revision &&
        mail.composeEmail(address, "Feedback for Spinewise " + *version + " (" + *revision + ")")) {
        return std::nullopt;
    }
    return Warning{"Email cannot be sent directly from Spinewise app", "Please send feedback to " + address};
}

}  // namespace spinewise
