#pragma once
/* The calls Sorrel makes of libburn, libisofs and libisoburn, behind a small
   C interface (libburn's C++ declarations and libisoburn's do not meet).
   Write results use the disc writer's codes. */
#ifdef __cplusplus
extern "C" {
#endif

typedef struct sorrel_drive sorrel_drive;

/* 1 when the libraries are ready (made once per process). */
int sorrel_burn_init(void);
/* Calls `each` with the address of every optical drive found. */
void sorrel_scan_optical(void (*each)(const char* address, void* context), void* context);

sorrel_drive* sorrel_drive_open(const char* address);
void sorrel_drive_close(sorrel_drive* drive, int eject);
/* 1 and the profile number, 0 when the drive tells none. */
int sorrel_drive_profile(sorrel_drive* drive, int* profile);
/* 0 blank, 1 appendable, 2 full, -1 no usable medium. */
int sorrel_drive_state(sorrel_drive* drive);
long long sorrel_drive_free_bytes(sorrel_drive* drive);
/* 1 when write options can be made for the drive. */
int sorrel_drive_writable(sorrel_drive* drive);

typedef struct {
    int close_disc;
    int multisession;
    int iso9660, joliet, udf;
    int directory;      /* path is a folder: its entries become the root's */
    const char* path;   /* UTF-8 */
    const char* volume; /* UTF-8 or null */
    /* Out: the byte at which the written session ends on the medium, -1
       when unknown. */
    long long session_end;
} sorrel_write_request;

/* Writes and waits for the end, polling the drive: `progress` gets
   (drive state, per cent) while below 100; a nonzero `cancelled` answer
   cancels the write (result 25). */
unsigned long sorrel_write(sorrel_drive* drive, sorrel_write_request* request,
                           void (*progress)(int state, int sectors, int sector, void* context),
                           int (*cancelled)(void* context), void* context);

#ifdef __cplusplus
}
#endif
