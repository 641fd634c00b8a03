// An intrusive reference count: an object starts with one reference, remember adds
// one, forget drops one and deletes the object (through its virtual destructor) when
// the last reference goes. Application thread only; no locking.
#pragma once

namespace korvex {

class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;

    // Count - 1; when the count was 1 the object deletes itself: don't use it afterwards.
    virtual void forget()
    {
        if (_count-- == 1)
            delete this;
    }
    virtual void remember() { ++_count; }

    int getReferenceCount() const { return _count; }

    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

private:
    int _count = 1;
};

}  // namespace korvex
