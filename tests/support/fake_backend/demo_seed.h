#pragma once

#include <string>

namespace test {

class FakeBackend;

struct DemoAccount {
    std::string email;
    std::string password;
};

// Fills the back end with a believable demo: an owner with a "mart" and a "restaurant" store,
// their currencies, catalogue, customers, suppliers, tables and staff. Answers the owner's
// sign-in.
DemoAccount seedDemo(FakeBackend& backend);

} // namespace test
