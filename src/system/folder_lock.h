#pragma once
// The one-writer lock of a data folder. A running KESTREL (and kestrel-restore while it
// restores) holds a lock on KESTREL.LCK in the folder; the lock belongs to the open file,
// so the system drops it when the holder ends, however it ends, and it passes to a
// sibling program together with the descriptor. The file holds the holder's process
// number and program name, for the message of a copy that is refused. The file stays
// when the holder ends; it is made writable for everyone who may write the folder, so
// that any of them can lock it.

#include <string>
#include <string_view>

namespace sys {

inline constexpr std::string_view kLockName = "KESTREL.LCK";

class FolderLock {
 public:
  enum class Status {
    None,         // not tried
    Held,         // this process holds the folder
    Busy,         // another process holds it (holder_pid and holder_program when known)
    Unavailable,  // no lock can be had here: the folder is missing or read-only, or its
                  // file system does not pass locks (error says why)
    Refused,      // KESTREL.LCK is a link, a FIFO or a folder, or has another name too
                  // (error: ELOOP, EINVAL, EISDIR, EMLINK)
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the data folder (a host path) for `program`, without waiting.
  static FolderLock take(const std::string& data_dir, std::string_view program);

  // Takes the lock on a descriptor the calling program handed over, when it is the
  // folder's own KESTREL.LCK; the descriptor is then this lock's. Any other descriptor
  // is left alone and the lock is taken as by take().
  static FolderLock adopt(int handed_fd, const std::string& data_dir, std::string_view program);

  // Whether the lock still holds the folder: KESTREL.LCK there is still the locked file
  // and has no other name. When it is not (removed, replaced), or the lock was never
  // had, it is taken again as by take(); the status says how that went.
  Status confirm();

  Status status() const { return status_; }
  int fd() const { return fd_; }
  int error() const { return error_; }
  long holder_pid() const { return holder_pid_; }                        // 0: not known
  const std::string& holder_program() const { return holder_program_; }  // "": not known

  // For Busy: who holds the folder, "KESTREL (process 1234)", "another program" when
  // nothing is known.
  std::string holder() const;

 private:
  static FolderLock lock_open_file(int fd, const std::string& data_dir, std::string_view program);

  Status status_ = Status::None;
  int fd_ = -1;
  int error_ = 0;
  long holder_pid_ = 0;
  std::string holder_program_;
  std::string data_dir_;  // what take() was given, for confirm()
  std::string program_;
};

// The lock this process holds on its data folder for the whole run; the system lets it
// go when the process ends.
FolderLock& run_folder_lock();

}  // namespace sys
