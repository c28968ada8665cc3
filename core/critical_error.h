#pragma once
// The one way the system ends itself when it cannot go on: flushes every output stream and raises
// the fatal exception 666. The caller prints its reason first.
[[noreturn]] void raiseCriticalError();
