/*
 * Builds a symbol from its kind, module and address, nameless at first.
 */
#include "calvora/cpu/symbol.h"

namespace cvr::cpu {

Symbol::Symbol(SymbolKind kind, Module* module, uint32_t address)
    : kind_(kind), module_(module), address_(address) {}

Symbol::~Symbol() = default;

}  // namespace cvr::cpu
