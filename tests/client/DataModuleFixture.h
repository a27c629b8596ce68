#pragma once
// The data module for tests of its dataset rules and form set-up: created for each test
// and freed after it, with every message box answered by the test.
#include "client/UData.h"
#include "common/TestHooks.h"

#include <gtest/gtest.h>

#include <memory>

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(DM, nullptr);
        DM = new TDM();
    }
    void TearDown() override
    {
        delete DM;
        DM = nullptr;
    }

    ui::MessageBoxRecorder boxes;
};
