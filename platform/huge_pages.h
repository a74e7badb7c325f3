#pragma once
// Large fresh storage on huge pages: a vector of tens of megabytes that is filled right after
// its allocation takes a page fault per 4 KiB page it touches, and on a busy machine those
// faults cost more than filling the memory. Advised before the first touch, the kernel backs
// the storage with 2 MiB pages where it can, with one fault per such page. Values and sizes
// are unchanged; where the system has no such pages the advice is ignored.

#include <cstddef>
#include <vector>

namespace Platform {

// Advises the whole 2 MiB pages inside [data, data + bytes) for huge pages; smaller ranges
// are left alone.
void adviseHugePages(void* data, std::size_t bytes);

// Reserves room for `count` elements in an empty vector and advises that storage before
// anything is written to it.
template <class T>
void reserveOnHugePages(std::vector<T>& values, std::size_t count) {
  values.reserve(count);
  adviseHugePages(values.data(), values.capacity() * sizeof(T));
}

}  // namespace Platform
