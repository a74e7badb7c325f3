#pragma once
// Keeps the system from sleeping while a long calculation runs. The desktop
// decides about sleep on its own here, so the guard holds no state; it marks
// the scopes that want the system awake.

class KeepSystemAwake {
 public:
  KeepSystemAwake() {}
  ~KeepSystemAwake() {}
  KeepSystemAwake(const KeepSystemAwake&) = delete;
  KeepSystemAwake& operator=(const KeepSystemAwake&) = delete;
};
