// Articulation definitions and assignments.
#include "host/articulations.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstring>

#include "host/fx_records.h"

namespace {

using ArticulationsTest = QdTest;

// The braces zero the whole record, so fields not set here have known bytes. That matters because
// the tests compare definitions byte by byte.
EDTArticulationDefinition2012 Definition(uint32_t character) {
  EDTArticulationDefinition2012 d{};
  d.mainChar = character;
  d.font = 2;
  d.mainHOffset = 10;
  return d;
}

// Bytes 0 to 49 decide whether two definitions are the same. A change at byte 49 therefore creates
// a new definition, while a change at byte 50 or 59 still finds the stored one.
TEST_F(ArticulationsTest, FindOrCreateComparesOnlyTheFirstFiftyBytes) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  const EDTArticulationDefinition2012 stored = Definition('>');
  // Goes in as kNewCmper and comes back holding the number of the record created, which the cases
  // below compare with.
  int number = kNewCmper;
  int inci = 0;
  ASSERT_TRUE(fx_createother(kTagArticulationDef, number, inci, &stored, sizeof stored));

  struct Case {
    const char* name;
    int byte;  // -1: no change
    bool same;
  };
  const Case cases[] = {{"identical", -1, true}, {"byte 50", 50, true}, {"byte 59", 59, true},
                        {"byte 49", 49, false},  {"byte 0", 0, false},  {"byte 18", 18, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDTArticulationDefinition2012 wanted = stored;
    // XOR with a nonzero value changes the byte whatever it held, so the case cannot turn out
    // identical by chance.
    if (c.byte >= 0) reinterpret_cast<uint8_t*>(&wanted)[c.byte] ^= 0x5A;
    const int found = FindOrCreateArticulation(wanted);
    if (c.same) {
      EXPECT_EQ(found, number);
    } else {
      EXPECT_NE(found, number);
      EDTArticulationDefinition2012 created{};
      ASSERT_TRUE(fx_loadother(kTagArticulationDef, found, 0, &created, sizeof created));
      // The comparison covers the full record, so the bytes that the search ignores must still be
      // stored when a definition is created.
      EXPECT_EQ(std::memcmp(&created, &wanted, sizeof wanted), 0);
      // Asked again, the new one is found rather than created twice.
      EXPECT_EQ(FindOrCreateArticulation(wanted), found);
    }
  }
}

// Assignments are numbered in the order they are added: the first call is read back at inci 0, the
// second at inci 1. The flag is checked on the local entry that was passed in, so AddArticulation
// has to update its caller's copy.
TEST_F(ArticulationsTest, AddArticulationAppendsAssignmentsAndMarksTheEntry) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/w").Build();
  EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
  ASSERT_TRUE(AddArticulation(entry, 3, 12, -24));
  ASSERT_TRUE(AddArticulation(entry, 4, 0, 6));
  EXPECT_NE(entry.flags & kEntryHasArticulations, 0u);

  struct Expected {
    int16_t definition, h, v;
  };
  const Expected expected[] = {{3, 12, -24}, {4, 0, 6}};
  for (int inci = 0; inci < 2; ++inci) {
    SCOPED_TRACE(inci);
    EDTArticulationAssign a{};
    ASSERT_TRUE(fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, inci, &a, sizeof a));
    // The unary plus yields a plain value, so the macro binds its reference to a temporary and not
    // to the field of the record.
    EXPECT_EQ(+a.definition, +expected[inci].definition);
    EXPECT_EQ(+a.hOffset, +expected[inci].h);
    EXPECT_EQ(+a.vOffset, +expected[inci].v);
    EXPECT_EQ(+a.reserved4, 0);
  }
}

// The assignments are accent, staccato, accent and one with an unknown definition, at offsets 1,
// 2, 3 and 4. Adjusting '>' must set inci 0 and 2 to 77 and leave 2 and 4 as they were.
TEST_F(ArticulationsTest, AdjustArticulationXChangesOnlyAssignmentsOfTheKind) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h d4/h").Build();
  const auto cell = finale_standin::GetCell(1, 1, 0);
  const int accent = FindOrCreateArticulation(Definition('>'));
  const int staccato = FindOrCreateArticulation(Definition('.'));
  EXENTRY entry = cell[0];
  AddArticulation(entry, accent, 1, 0);
  AddArticulation(entry, staccato, 2, 0);
  AddArticulation(entry, accent, 3, 0);
  // An assignment whose definition cannot be loaded has no character to match, so it must be
  // passed over without ending the work on the entry.
  AddArticulation(entry, 999, 4, 0);  // its definition is missing

  AdjustArticulationX(entry.entryNumber, '>', 10, 77);
  const int16_t expected[] = {77, 2, 77, 4};
  for (int inci = 0; inci < 4; ++inci) {
    SCOPED_TRACE(inci);
    EDTArticulationAssign a{};
    ASSERT_TRUE(fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, inci, &a, sizeof a));
    EXPECT_EQ(+a.hOffset, expected[inci]);
  }

  // The second note has no articulations. Adjusting it must not create an assignment, so loading
  // inci 0 still fails.
  AdjustArticulationX(cell[1].entryNumber, '>', 10, 77);
  EDTArticulationAssign none{};
  EXPECT_FALSE(fx_loadentrydetail(kTagArticulationAssign, cell[1].entryNumber, 0, &none, sizeof none));
}

}  // namespace
