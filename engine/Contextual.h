// The engine instance an object works for.
#pragma once

namespace korvex {

class Context;

// Base of every object that takes part in processing for one engine instance: modules
// and devices, the MIDI driver, the offline render thread. The context is not owned.
class Contextual {
public:
    virtual ~Contextual() = default;

    virtual Context* getContext() { return _context; }
    virtual void setContext(Context* context) { _context = context; }

private:
    Context* _context = nullptr;
};

}  // namespace korvex
