#pragma once

// An episodes file with two episodes: the first with three levels and two bonus levels, the second with one
// level and three bonus levels.
inline const char* const kTwoEpisodes = R"(<Episodes>
  <Episode name="One" level_count="3" bonus_level_count="2">
    <Level number="1" file="L1"/><Level number="2" file="L2"/><Level number="3" file="L3"/>
    <Bonus number="1" file="B1"/><Bonus number="2" file="B2"/>
  </Episode>
  <Episode name="Two" level_count="1" bonus_level_count="3">
    <Level number="1" file="M1"/><Bonus number="1" file="C1"/><Bonus number="2" file="C2"/><Bonus file="C3"/>
  </Episode>
</Episodes>)";
