// A test with a temporary directory of its own whose reports go to a log
// file there; Log() closes the log and returns what it holds.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/messages.h"
#include "common/source_position.h"
#include "tests/common/temp_dir.h"

class Logged_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.Root();
    Messages::Reset();
    Messages::Initialize(temp_.Path("log"));
    Source_Position::Set_File_Name("doc");
  }
  void TearDown() override { Messages::Reset(); }
  std::string Log() {
    Messages::Summary();
    return temp_.Read("log");
  }

  Temp_Dir temp_;
  std::string dir_;  // the directory's path
};
