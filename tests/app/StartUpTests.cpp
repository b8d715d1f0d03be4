// The start-up decisions and "Send Feedback...".
#include "app/Feedback.hpp"
#include "app/StartUp.hpp"
#include "foundation/InfoDictionary.hpp"
#include "platform/MailComposer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With no other instance, the route is always run. The window opens when there is no settings file
// yet, when the setting asks for it at start-up, when no system tray is available, or when
// preferences were requested. A login start does not change the outcome.
TEST(StartUpTest, ThePreferencesWindowOpensOnTheFirstStartWhenAskedToOrWithoutASystemTray) {
    struct Case {
        bool settingsFileExists;
        bool showOnStartUp;
        bool trayAvailable;
        bool requested;
        bool startedAtLogin;
        bool opens;
    };
    for (const Case& c : {
             Case{false, false, true, false, false, true},  // the first start
             Case{false, false, true, false, true, true},   // the first start, at login
             Case{true, false, true, false, false, false},
             Case{true, false, true, false, true, false},
             Case{true, true, true, false, false, true},
             Case{true, false, false, false, false, true},
             Case{true, false, true, true, false, true},
         }) {
        SCOPED_TRACE(::testing::Message() << "settings file " << c.settingsFileExists << ", show on start-up "
                                          << c.showOnStartUp << ", tray " << c.trayAvailable << ", requested "
                                          << c.requested << ", at login " << c.startedAtLogin);
        // Fields left out keep their defaults, so anotherInstanceRuns is unset here.
        const auto plan = planStartUp({
            .startedAtLogin = c.startedAtLogin,
            .preferencesRequested = c.requested,
            .settingsFileExists = c.settingsFileExists,
            .showPreferencesWindowOnStartUp = c.showOnStartUp,
            .systemTrayAvailable = c.trayAvailable,
        });
        EXPECT_EQ(plan.route, StartUpRoute::run);
        EXPECT_EQ(plan.opensPreferencesWindow, c.opens);
    }
}

// With another instance running, a login start ends quietly and any other start hands over,
// whether or not preferences were requested.
TEST(StartUpTest, WhileAnotherInstanceRunsALoginStartEndsQuietlyAndAnyOtherHandsOver) {
    struct Case {
        bool startedAtLogin;
        bool requested;
        StartUpRoute route;
    };
    for (const Case& c : {Case{true, false, StartUpRoute::endQuietly}, Case{true, true, StartUpRoute::endQuietly},
                          Case{false, false, StartUpRoute::handOver}, Case{false, true, StartUpRoute::handOver}}) {
        SCOPED_TRACE(::testing::Message() << "at login " << c.startedAtLogin << ", requested " << c.requested);
        // The running instance's window is its own: this one never opens one, even on a first start.
        const auto plan = planStartUp({.anotherInstanceRuns = true,
                                       .startedAtLogin = c.startedAtLogin,
                                       .preferencesRequested = c.requested,
                                       .settingsFileExists = false,
                                       .systemTrayAvailable = false});
        EXPECT_EQ(plan.route, c.route);
        EXPECT_FALSE(plan.opensPreferencesWindow);
    }
}

// A mail is composed only when the info dictionary holds a revision. The warning then appears only
// if the composer reports that no mail program took the URL. Without a revision no URL is made at
// all, and the warning is given.
TEST(FeedbackTest, FeedbackOpensAMessageOrWarnsWithTheAddress) {
    struct Case {
        const char* name;
        std::optional<std::string> revision;
        bool mailProgramAvailable;
        bool composed;
    };
    for (const Case& c : {Case{"mail program", "abc1234", true, true}, Case{"no mail program", "abc1234", false, false},
                          Case{"no revision", std::nullopt, true, false}}) {
        SCOPED_TRACE(c.name);
        InfoDictionary::Values values{{"CFBundleShortVersionString", "0.1.0"}};
        // The revision goes into the subject in parentheses after the short version, as in 0.1.0
        // (abc1234).
        if (c.revision) values.emplace("com.brightfold.spinewise.GitRevChecksum", *c.revision);
        std::vector<QUrl> mails;
        // The fake composer records each URL and returns the case's availability, as if a mail
        // program had or had not opened it.
        const MailComposer mail([&](const QUrl& url) {
            mails.push_back(url);
            return c.mailProgramAvailable;
        });

        const auto warning = sendFeedback(InfoDictionary(values), mail);

        if (c.revision) {
            EXPECT_THAT(mails, ElementsAre(MailComposer::mailtoUrl("support@brightfold.com",
                                                                   "Feedback for Spinewise 0.1.0 (abc1234)")));
        } else {
            EXPECT_THAT(mails, IsEmpty());
        }
        if (c.composed) {
            EXPECT_FALSE(warning);
        } else {
            ASSERT_TRUE(warning);
            // The message and the informative text are joined, so both are checked in one
            // comparison.
            EXPECT_EQ(warning->message + " | " + warning->informativeText,
                      "Email cannot be sent directly from Spinewise app | "
                      "Please send feedback to support@brightfold.com");
        }
    }
}

}  // namespace
}  // namespace spinewise
