#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Takes bytes as both of the player's files at once: writes them as "Profiles.xml" and "Hiscores.xml" in
// the folder (empty, or ending with a slash), loads each with its own loader, saves what loaded and loads
// that again. Returns what the second load lost or changed against the first, empty when they agree. The
// files, their temporaries and any copy moved aside are removed again, so the folder can be reused.
std::string CheckPlayerFiles(const std::string& folder, const std::uint8_t* data, std::size_t size);
