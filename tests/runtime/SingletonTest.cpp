// The lazily made single instance.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Singleton.h"

using korvex::Singleton;

namespace {

int gAlive = 0;

class Plain : public Singleton<Plain> {
public:
    Plain() { ++gAlive; }
    ~Plain() override { --gAlive; }
};

class Nested : public Singleton<Nested> {
public:
    Nested() { seenDuringConstruction = getInstance(); }
    static inline Nested* seenDuringConstruction = reinterpret_cast<Nested*>(1);
};

class Failing : public Singleton<Failing> {
public:
    Failing()
    {
        if (fail)
            throw std::runtime_error("cannot make");
    }
    static inline bool fail = true;
};

class SelfDeleting : public Singleton<SelfDeleting> {
public:
    ~SelfDeleting() override { ++deleted; }
    static inline int deleted = 0;
};

}  // namespace

TEST(SingletonTest, MadeOnFirstUseAndOnlyOnce)
{
    Plain* first = Plain::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Plain::getInstance(), first);
    EXPECT_EQ(gAlive, 1);
    Plain::destroyInstance();
    EXPECT_EQ(gAlive, 0);
    Plain* second = Plain::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gAlive, 1);
    Plain::destroyInstance();
    Plain::destroyInstance();  // nothing left to delete
    EXPECT_EQ(gAlive, 0);
}

TEST(SingletonTest, NestedCallDuringConstructionGetsNull)
{
    Nested* made = Nested::getInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Nested::seenDuringConstruction, nullptr);
    Nested::destroyInstance();
}

TEST(SingletonTest, FailedConstructionGivesNullUntilDestroyed)
{
    EXPECT_THROW(Failing::getInstance(), std::runtime_error);
    EXPECT_EQ(Failing::getInstance(), nullptr);  // does not try again
    Failing::destroyInstance();
    Failing::fail = false;
    EXPECT_NE(Failing::getInstance(), nullptr);
    Failing::destroyInstance();
}

TEST(SingletonTest, ForgetLeavesTheObjectAlive)
{
    SelfDeleting* first = SelfDeleting::getInstance();
    SelfDeleting::forgetInstance();
    EXPECT_EQ(SelfDeleting::deleted, 0);
    SelfDeleting* second = SelfDeleting::getInstance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    delete first;
    SelfDeleting::destroyInstance();
    EXPECT_EQ(SelfDeleting::deleted, 2);
}
