#pragma once

// For the few tests that are about the app's fixed port 47920 itself: the
// test runs again, alone, in a network namespace of its own, whose loopback
// no other program on the machine uses, so 47920 is free there whatever the
// user has open. Where no namespace can be made (no root and no user
// namespaces, or no `unshare` and `ip`), the test is skipped at once, saying
// why.
//
//   TEST(AppPort, ...) {
//       QF_IN_OWN_NETWORK();
//       ... the test, with 47920 free and no developer port set ...
//   }

#include <string>

#include <gtest/gtest.h>

namespace qf::test {

struct OwnNetwork {
    // True in the namespace: the caller goes on with its test.
    bool inside = false;
    // Outside: why no namespace could be made (the caller skips), or empty
    // when the test ran in one, its outcome already reported.
    std::string skip;
};

// Inside a namespace made for the current test: clears the developer port
// and returns `inside`. Outside: runs this test's program on this test alone
// in a new namespace with its loopback up, reports its failures as this
// test's, and returns; or returns the reason none could be made.
OwnNetwork inOwnNetwork();

}  // namespace qf::test

#define QF_IN_OWN_NETWORK()                                                 \
    do {                                                                    \
        const ::qf::test::OwnNetwork qfOwnNetwork = ::qf::test::inOwnNetwork(); \
        if (!qfOwnNetwork.inside) {                                         \
            if (!qfOwnNetwork.skip.empty()) GTEST_SKIP() << qfOwnNetwork.skip; \
            return;                                                         \
        }                                                                   \
    } while (false)
