// Read runs of the record-file service.
//
// A program that reads much and writes nothing (a report over the whole chart) marks its run
// from BeginReadRun to EndReadRun. Outside an update and with no cache set
// (RecordFileService::SetBlockCache), each channel then keeps what it reads, as much as inside
// an update, so that the blocks of an index searched and walked again and again come from the
// disk once: the run sees each unit as it was when it first read it, as a report wants its
// figures taken at one moment. The cache goes when the outermost run ends; an update begun
// meanwhile starts from the disk (it empties the cache and makes it its own, which goes with
// the update). Runs nest; ReadRun marks one for the length of a scope.
#pragma once

namespace ky {

void BeginReadRun();
void EndReadRun();  // an end without a beginning changes nothing

class ReadRun {
 public:
  ReadRun() { BeginReadRun(); }
  ~ReadRun() { EndReadRun(); }
  ReadRun(const ReadRun&) = delete;
  ReadRun& operator=(const ReadRun&) = delete;
};

}  // namespace ky
