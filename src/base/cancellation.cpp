/*
 * Keeps one scope pointer per thread; a guard sets it and later restores the previous one, so
 * guards must end in reverse order.
 */
#include "base/cancellation.h"

namespace velorim::numerics {

namespace {

thread_local const CancelScope* t_scope = nullptr;

}  // namespace

const CancelScope* current_cancel_scope() { return t_scope; }

bool cancellation_requested() { return t_scope && t_scope->cancelled(); }

CancelScopeGuard::CancelScopeGuard(const CancelScope* scope) : previous_(t_scope) { t_scope = scope; }

CancelScopeGuard::~CancelScopeGuard() { t_scope = previous_; }

}  // namespace velorim::numerics
