/*
 * Checks NotificationCenter and KeyValueObservable. In NotificationCenter, addObserver returns an
 * ObservationToken whose lifetime holds the registration, and post calls the observers of one
 * name. KeyValueObservable's observe works the same way per key, with observers run from
 * didChangeValue. The tests cover delivery order, removal of an observer during delivery, moving a
 * token, and the required pairing of willChangeValue before didChangeValue.
 */
#include "foundation/KeyValueObservable.hpp"
#include "foundation/NotificationCenter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spinewise {
namespace {

TEST(NotificationCenter, DeliversToObserversOfTheNameInRegistrationOrder) {
    NotificationCenter center;
    std::vector<std::string> calls;
    auto first = center.addObserver("a", [&] { calls.push_back("first"); });
    // This observer is registered for another name, so posting "a" must not call it.
    auto other = center.addObserver("b", [&] { calls.push_back("other"); });
    auto second = center.addObserver("a", [&] { calls.push_back("second"); });

    center.post("a");

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST(NotificationCenter, ObserverGoesWithItsToken) {
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver("a", [&] { ++calls; });
        center.post("a");
    }
    center.post("a");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAfterwards) {
    NotificationCenter center;
    std::vector<std::string> calls;
    std::optional<ObservationToken> second;
    auto first = center.addObserver("a", [&] {
        calls.push_back("first");
        // Resetting destroys the second token in the middle of delivery; the center must then skip
        // that observer, even though it was registered when the post began.
        second.reset();
    });
    second = center.addObserver("a", [&] { calls.push_back("second"); });

    center.post("a");

    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileRunning) {
    NotificationCenter center;
    int calls = 0;
    std::optional<ObservationToken> self;
    // The captured string gives the closure state of its own, which must stay alive until the
    // closure returns even though the closure removes its own registration.
    self = center.addObserver("a", [&, captured = std::string(100, 'x')] {
        self.reset();
        calls += captured.size() == 100 ? 1 : 0;  // captures still valid after removal
    });
    center.post("a");
    center.post("a");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, MovedTokenKeepsTheRegistration) {
    NotificationCenter center;
    int calls = 0;
    ObservationToken kept;
    {
        auto token = center.addObserver("a", [&] { ++calls; });
        // Move-assigning into kept must carry the registration over, so destroying the moved-from
        // token at the end of the scope does not remove the observer.
        kept = std::move(token);
    }
    center.post("a");
    EXPECT_EQ(calls, 1);
}

class Observed : public KeyValueObservable {
public:
    void set(int value) {
        willChangeValue("value");
        value_ = value;
        didChangeValue("value");
    }
    int value() const { return value_; }

private:
    int value_ = 0;
};

TEST(KeyValueObservable, ObserversSeeTheNewValueAfterTheChange) {
    Observed observed;
    std::vector<int> seen;
    auto token = observed.observe("value", [&] { seen.push_back(observed.value()); });
    auto unrelated = observed.observe("other", [&] { seen.push_back(-1); });

    observed.set(3);
    // Setting the same value again notifies again; nothing compares old and new values.
    observed.set(3);

    EXPECT_EQ(seen, (std::vector<int>{3, 3}));
}

TEST(KeyValueObservableDeathTest, DidChangeWithoutWillChangeStopsTheProgram) {
    Observed observed;
    // didChangeValue without a preceding willChangeValue for the same key stops the program with
    // this message.
    EXPECT_DEATH(observed.didChangeValue("value"), "Fatal error: didChangeValue for \"value\" without willChangeValue");
}

}  // namespace
}  // namespace spinewise
