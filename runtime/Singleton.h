// Base of the lazily made single instances (engine managers, toolkit caches).
//
//     class GraphManager : public korvex::Singleton<GraphManager> { ... };
//     GraphManager* graph = GraphManager::getInstance();
//
// getInstance makes the instance with T's default constructor on first use. It takes no
// lock: every instance that several threads use is made on one thread before the others
// start using it. A nested call from T's own constructor, or any call after that
// constructor failed (threw), gets null and makes nothing.
#pragma once

namespace korvex {

template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* getInstance()
    {
        if (_instance == nullptr && !_constructionBegun) {
            _constructionBegun = true;
            _instance = new T();
        }
        return _instance;
    }

    // Deletes the instance (if any) and forgets it: the next getInstance makes a new one.
    static void destroyInstance()
    {
        T* instance = _instance;
        if (instance != nullptr)
            delete instance;
        _instance = nullptr;
        _constructionBegun = false;
    }

    // Forgets the instance without deleting it, for an object that deletes itself
    // (a detached thread); the next getInstance makes a new one.
    static void forgetInstance()
    {
        _instance = nullptr;
        _constructionBegun = false;
    }

protected:
    Singleton() = default;

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline T* _instance = nullptr;
    static inline bool _constructionBegun = false;
};

}  // namespace korvex

using korvex::Singleton;
