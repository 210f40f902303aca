#pragma once
// A pooled object that prepares itself once and cleans up when it comes back to the pool.

namespace tethline {

class IPoolObject {
 public:
  virtual ~IPoolObject() = default;
  virtual void Initialize() = 0;     // once per new copy, on the inactive copy
  virtual void PrepareToGame() = 0;  // part of the contract; the pool never calls it
  virtual void Reset() = 0;          // on every return, after the object was deactivated and moved
};

}  // namespace tethline
