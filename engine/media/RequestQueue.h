// A first-in first-out queue of requests, linked through the requests themselves.
//
// Appending, taking the first and moving a whole queue never allocate, so the audio
// thread can hand a request over without touching the heap. Not locked: its owner guards it.
#pragma once

#include "engine/media/IORequest.h"

namespace korvex {

class AudioFile;

class RequestQueue {
public:
    RequestQueue() = default;
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    bool empty() const { return _head == nullptr; }

    void push(IORequest* request)
    {
        request->_next = nullptr;
        if (_tail == nullptr)
            _head = request;
        else
            _tail->_next = request;
        _tail = request;
    }

    // The first request, taken out; null when empty.
    IORequest* pop()
    {
        IORequest* request = _head;
        if (request != nullptr) {
            _head = request->_next;
            if (_head == nullptr)
                _tail = nullptr;
            request->_next = nullptr;
        }
        return request;
    }

    // Moves every request of other, in order, behind this queue's; other is left empty.
    void append(RequestQueue& other)
    {
        if (other._head == nullptr)
            return;
        if (_tail == nullptr)
            _head = other._head;
        else
            _tail->_next = other._head;
        _tail = other._tail;
        other._head = other._tail = nullptr;
    }

    // Moves every request of the file, in order, behind the requests of taken.
    void extract(const AudioFile* file, RequestQueue& taken)
    {
        IORequest* kept = nullptr;
        IORequest* keptTail = nullptr;
        for (IORequest* request = _head; request != nullptr;) {
            IORequest* next = request->_next;
            if (request->getFile() == file) {
                taken.push(request);
            } else {
                request->_next = nullptr;
                if (keptTail == nullptr)
                    kept = request;
                else
                    keptTail->_next = request;
                keptTail = request;
            }
            request = next;
        }
        _head = kept;
        _tail = keptTail;
    }

private:
    IORequest* _head = nullptr;
    IORequest* _tail = nullptr;
};

}  // namespace korvex
