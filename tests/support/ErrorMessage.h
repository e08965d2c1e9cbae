// The message of the error an action raises, for tests that check what a user would read.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Runs AAction and returns the what() of the E it raises; a test failure when it raises nothing.
template <class E, class F> std::string MessageOf(F&& AAction)
{
    try {
        AAction();
    } catch (const E& e) {
        return e.what();
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}
