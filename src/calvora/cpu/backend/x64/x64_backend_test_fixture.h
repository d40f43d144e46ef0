#pragma once

// Test-only: a real x64 backend over fresh guest memory, without the rest of
// a prepared GuestCpu. One at a time per process (fixed host addresses).

#include <gtest/gtest.h>

#include <memory>

#include "calvora/cpu/backend/x64/x64_backend.h"
#include "calvora/cpu/guest_cpu.h"
#include "calvora/memory/memory.h"

namespace cvr::cpu::backend::x64::testing {

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.MapAddressSpace(), 0);
    cpu_ = std::make_unique<GuestCpu>(&memory_);
    backend_ = std::make_unique<X64Backend>(cpu_.get());
    ASSERT_TRUE(backend_->Initialize());
  }

  GuestMemory memory_;
  std::unique_ptr<GuestCpu> cpu_;
  std::unique_ptr<X64Backend> backend_;
};

}  // namespace cvr::cpu::backend::x64::testing
