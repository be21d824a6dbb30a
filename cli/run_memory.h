// How velmora-cli's one short run uses memory.
#pragma once

// Sets up the C library's allocator for a run whose buffers (decoded pages, resize bands,
// encoded entries) come and go: freed memory is kept for the next buffer, and the heap
// ahead is offered to the kernel's transparent huge pages, so that a run's fresh memory
// costs a fault every 2 MiB instead of every 4 KiB. Call first thing in main.
void PrepareRunMemory();
