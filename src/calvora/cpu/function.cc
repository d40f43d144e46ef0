/*
 * Runs callable functions and manages the texts kept about them. Invoke is the common entry: it
 * makes the thread current, lets the virtual CallImpl do the work and then restores the thread
 * that was current before. A builtin calls its host handler with two stored arguments; a guest
 * function goes to its extern handler or into translated code, depending on its role.
 */
#include "calvora/cpu/function.h"

#include <cstdlib>
#include <cstring>

#include "calvora/base/logging.h"
#include "calvora/cpu/guest_context.h"
#include "calvora/cpu/guest_thread.h"

namespace cvr::cpu {

FunctionListings* NewFunctionListings() { return new FunctionListings(); }

void FreeFunctionListings(FunctionListings* listings) {
  if (!listings) return;
  // The texts come from malloc and the record from new, hence the two ways of freeing. Null texts
  // are fine for free.
  std::free(listings->source);
  std::free(listings->raw_hir);
  std::free(listings->optimized_hir);
  std::free(listings->machine_code);
  delete listings;
}

char* DuplicateListingText(const char* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  // With length 0 the copy is skipped, so text may then be null.
  if (length) std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

Function::Function(Module* module, uint32_t address)
    : Symbol(SymbolKind::kFunction, module, address) {}

Function::~Function() = default;

bool Function::Invoke(GuestThread* thread, uint32_t return_address) {
  // Saving the previous thread lets calls nest: an inner Invoke on another thread object hands the
  // outer one back.
  GuestThread* previous = GuestThread::GetCurrent();
  GuestThread::SetCurrent(thread);
  bool result = CallImpl(thread, return_address);
  GuestThread::SetCurrent(previous);
  return result;
}

BuiltinFunction::BuiltinFunction(Module* module, uint32_t address) : Function(module, address) {
  role_ = FunctionRole::kHostBuiltin;
}

BuiltinFunction::~BuiltinFunction() = default;

void BuiltinFunction::SetupBuiltin(BuiltinHandler handler, void* arg0, void* arg1) {
  handler_ = handler;
  arg0_ = arg0;
  arg1_ = arg1;
}

bool BuiltinFunction::CallImpl(GuestThread* thread, uint32_t return_address) {
  (void)return_address;
  if (!handler_) {
    LogPrintf(LogLevel::Warning, "builtin %.8X %s has no handler", address_, name_.c_str());
    return false;
  }
  handler_(thread->context(), arg0_, arg1_);
  return true;
}

GuestFunction::GuestFunction(Module* module, uint32_t address) : Function(module, address) {}

GuestFunction::~GuestFunction() { FreeFunctionListings(listings_); }

void GuestFunction::SetListings(FunctionListings* listings) {
  // Setting the same record again must do nothing, or it would be freed and then kept.
  if (listings_ == listings) return;
  FreeFunctionListings(listings_);
  listings_ = listings;
}

void GuestFunction::SetupExtern(ExternHandler handler) {
  extern_handler_ = handler;
  role_ = FunctionRole::kExternal;
}

bool GuestFunction::CallImpl(GuestThread* thread, uint32_t return_address) {
  if (role_ == FunctionRole::kExternal) {
    if (extern_handler_) {
      GuestContext* context = thread->context();
      extern_handler_(context, context->extern_argument);
    } else {
      LogPrintf(LogLevel::Warning, "undefined extern call to %.8X %s", address_, name_.c_str());
    }
    return false;
  }
  return InvokeTranslated(thread, return_address);
}

uint32_t GuestFunction::GuestAddressForCode(const void* host_address) const {
  if (source_map_.empty()) return address_;
  // Signed, so an address before the code start gives a negative offset and not a huge one.
  const int64_t offset = reinterpret_cast<intptr_t>(host_address) -
                         reinterpret_cast<intptr_t>(CodeStart());
  // Relies on entries in ascending code_offset. With offsets 0, 8 and 20, host offset 12 skips 20
  // and takes the entry at 8.
  for (auto it = source_map_.rbegin(); it != source_map_.rend(); ++it) {
    if (int64_t(it->code_offset) <= offset) return it->guest_address;
  }
  // Reached when the address lies before the first entry.
  return source_map_.front().guest_address;
}

}  // namespace cvr::cpu
