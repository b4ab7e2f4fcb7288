/*
 * Checks StudentRecordCollection as a keyed store. add refuses a key already taken and keeps the
 * first record, keys() keeps the order of adding, lookup matches the exact key text, and a stored
 * record does not follow later changes to the one passed in.
 */
#include "shell/StudentRecordCollection.h"

#include <gtest/gtest.h>

using namespace lumadex;

TEST(StudentRecordCollectionTest, KeysAreUniqueAndKeepTheirOrder)
{
    StudentRecordCollection c;
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(c.item(QStringLiteral("1")), nullptr);
    StudentRecord a;
    a.setNis(QStringLiteral("A"));
    StudentRecord b;
    b.setNis(QStringLiteral("B"));
    EXPECT_TRUE(c.add(QStringLiteral("2"), a));
    EXPECT_TRUE(c.add(QStringLiteral("1"), b));
    EXPECT_FALSE(c.add(QStringLiteral("2"), b)); // taken: the first stays
    a.setNis(QStringLiteral("changed"));         // the collection holds its own copy
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.keys(), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_TRUE(c.exists(QStringLiteral("1")));
    // Keys compare as text, so "01" does not find "1".
    EXPECT_FALSE(c.exists(QStringLiteral("01")));
    EXPECT_EQ(c.item(QStringLiteral("2"))->nis(), QStringLiteral("A"));
    EXPECT_EQ(c.item(QStringLiteral("1"))->nis(), QStringLiteral("B"));
}
