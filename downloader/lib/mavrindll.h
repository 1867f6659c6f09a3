/* The exported interface of libMavrinDLL.so: downloads, firmware updates,
   identification, configuration items and Persistent reads on a TQ device.
   A host program includes this header and links or loads the library. */
#ifndef VANDREL_MAVRINDLL_H
#define VANDREL_MAVRINDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Caller flags, one word shared by all exports. */
#define TQF_DOWNLOAD 0x1u            /* download the image */
#define TQF_VERIFY 0x2u              /* verify after a successful download */
#define TQF_REPORT_ID 0x4u           /* identify first and report the identification */
#define TQF_CHECK_ID 0x8u            /* identify first and check the image's device name */
#define TQF_QUIET_UPDATE 0x1u        /* update: "u" instead of "U" */
#define TQF_DEVICE_WAITING 0x2u      /* update: the device already waits for update data */
#define TQF_HANDLE 0x1000u           /* port is an open file descriptor owned by the caller */
#define TQF_STAY_IN_LOADER 0x2000u   /* no session end; a caller's port keeps the download speed */
#define TQF_ALWAYS_CONTINUE 0x4000u  /* TQHWndProgressCB never cancels */
#define TQF_PERCENT_TEXT 0x8000u     /* TQHWndProgressCB sends the percentage as text */
#define TQF_SIMULATED 0x10000u       /* simulated device: answers are not awaited */
#define TQF_ATN_CHAR 0x20000u        /* attention by the ATN character instead of the ATN line */
#define TQF_NO_SPEED_CHANGE 0x40000u /* stay at the run speed */
#define TQF_ATN_INVERTED 0x80000u    /* ATN line asserted = line cleared */
#define TQF_ATN_RTS 0x100000u        /* ATN line is RTS instead of DTR */

/* Progress: done and total records, records retried so far. Return 0 to cancel. */
typedef int32_t (*TQProgressCallback)(uint32_t done, uint32_t total, uint32_t retried, void* data);
/* One message line; the return value is ignored. */
typedef int32_t (*TQMessageCallback)(const char* text, void* data);

/* There is no window system here: a "window" is an object of the host whose send
   function receives the messages that TQHWndProgressCB sends. A host embeds it as the
   first member of its own record. */
typedef struct MavrinWindow MavrinWindow;
struct MavrinWindow {
    intptr_t (*send)(MavrinWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
};

/* The data of TQHWndProgressCB. */
typedef struct WindowProgressTarget {
    MavrinWindow* windowHandle;
    uint32_t messageNumber;
    uintptr_t messageParameter;
    uint32_t flags;
} WindowProgressTarget;

/* "port" is a port number n, opened as /dev/ttyS<n-1>, or an open file descriptor
   when TQF_HANDLE is given. Every export returns a result code (0 = success). */
int32_t TQDownload(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                   void* progressData);
int32_t TQUpdate(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                 void* progressData);
int32_t TQIdentify(uintptr_t port, uint32_t flags, TQMessageCallback message, void* messageData);
int32_t TQConfigure(const uint8_t* data, int32_t length, uintptr_t port, uint32_t flags,
                    TQMessageCallback message, void* messageData);
int32_t TQDownloadEx(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                     void* progressData, TQMessageCallback message, void* messageData);
int32_t TQUpdateEx(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                   void* progressData, TQMessageCallback message, void* messageData);
int32_t TQDownloadWnd(const char* path, uintptr_t port, uint32_t flags, MavrinWindow* window,
                      uint32_t message, uintptr_t param);
int32_t TQUpdateWnd(const char* path, uintptr_t port, uint32_t flags, MavrinWindow* window,
                    uint32_t message, uintptr_t param);
int32_t TQHWndProgressCB(uint32_t done, uint32_t total, uint32_t retried, void* target);
/* Type 3 takes a pointer to a NUL-terminated serial settings text (or null), so the
   value is pointer-sized. Returns 1 accepted, 0 refused. */
int32_t TQSetParameter(uint32_t type, uintptr_t value);
int32_t TQGetPersistent(uintptr_t port, uint32_t flags, uint32_t address, int32_t length,
                        uint8_t* buffer, TQMessageCallback message, void* messageData);

#ifdef __cplusplus
}
#endif

#endif
