#include "libs/sorrel/burn_glue.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>
#include <libisoburn/libisoburn.h>

struct sorrel_drive {
    struct burn_drive_info* info;
    struct burn_drive* drive;
};

enum {
    kNoFormat = 1,
    kSetRecorder = 4,
    kOpenRecorder = 5,
    kMediaTypes = 6,
    kPreviousSession = 9,
    kRoot = 10,
    kBlankState = 11,
    kImport = 13,
    kAddTree = 15,
    kResultImage = 18,
    kWriteFailed = 23,
    kCancelled = 25,
};

static int g_ready = -1;

int sorrel_burn_init(void) {
    if (g_ready < 0) {
        char message[1024];
        g_ready = isoburn_initialize(message, 0) ? 1 : 0;
        if (g_ready) {
            /* Failures reach callers as result codes only. */
            char never[] = "NEVER", name[] = "sorrel";
            burn_msgs_set_severities(never, never, name);
            iso_set_msgs_severities(never, never, name);
        }
    }
    return g_ready;
}

void sorrel_scan_optical(void (*each)(const char*, void*), void* context) {
    struct burn_drive_info* infos = NULL;
    unsigned int count = 0;
    int r;
    /* The scan runs on a thread of libburn's own: ask until it has ended. */
    while ((r = burn_drive_scan(&infos, &count)) == 0) usleep(10000);
    if (r < 0 || !infos) return;
    for (unsigned int i = 0; i < count; ++i) {
        char adr[BURN_DRIVE_ADR_LEN];
        if (burn_drive_get_adr(&infos[i], adr) > 0) each(adr, context);
    }
    if (count > 0) burn_drive_info_free(infos);
}

sorrel_drive* sorrel_drive_open(const char* address) {
    sorrel_drive* d = calloc(1, sizeof *d);
    if (!d) return NULL;
    char* adr = strdup(address);
    const int r = adr ? isoburn_drive_aquire(&d->info, adr, 1) : 0;
    free(adr);
    if (r <= 0 || !d->info || !d->info[0].drive) {
        if (d->info) burn_drive_info_free(d->info);
        free(d);
        return NULL;
    }
    d->drive = d->info[0].drive;
    return d;
}

void sorrel_drive_close(sorrel_drive* d, int eject) {
    if (!d) return;
    isoburn_drive_release(d->drive, eject);
    burn_drive_info_free(d->info);
    free(d);
}

int sorrel_drive_profile(sorrel_drive* d, int* profile) {
    char name[80];
    int pno = 0;
    if (burn_disc_get_profile(d->drive, &pno, name) <= 0) return 0;
    *profile = pno;
    return 1;
}

int sorrel_drive_state(sorrel_drive* d) {
    switch (isoburn_disc_get_status(d->drive)) {
    case BURN_DISC_BLANK: return 0;
    case BURN_DISC_APPENDABLE: return 1;
    case BURN_DISC_FULL: return 2;
    default: return -1;
    }
}

long long sorrel_drive_free_bytes(sorrel_drive* d) { return (long long)isoburn_disc_available_space(d->drive, NULL); }

int sorrel_drive_writable(sorrel_drive* d) {
    struct burn_write_opts* o = burn_write_opts_new(d->drive);
    if (!o) return 0;
    burn_write_opts_free(o);
    return 1;
}

unsigned long sorrel_write(sorrel_drive* d, sorrel_write_request* q, void (*progress)(int, int, int, void*),
                           int (*cancelled)(void*), void* context) {
    unsigned long result = 0;
    struct burn_write_opts* opts = NULL;
    struct isoburn_read_opts* ropts = NULL;
    struct isoburn_imgen_opts* gopts = NULL;
    IsoImage* image = NULL;
    struct burn_disc* disc = NULL;
    int profile = 0, state, extensions, stopped = 0;

    q->session_end = -1;

    opts = burn_write_opts_new(d->drive);
    if (!opts) return kSetRecorder;
    if (!sorrel_drive_profile(d, &profile)) {
        result = kMediaTypes;
        goto done;
    }
    burn_write_opts_set_multi(opts, q->close_disc ? 0 : 1);
    state = sorrel_drive_state(d);
    if (state != 0 && state != 1) {
        result = kBlankState;
        goto done;
    }
    if (state == 1) {
        int start = 0;
        if (isoburn_disc_get_msc1(d->drive, &start) <= 0) {
            result = kPreviousSession;
            goto done;
        }
    }
    const int append = state == 1 && q->multisession;
    if (isoburn_ropt_new(&ropts, 0) <= 0 || isoburn_igopt_new(&gopts, 0) <= 0) {
        result = kNoFormat;
        goto done;
    }
    isoburn_ropt_set_extensions(ropts, isoburn_ropt_noiso1999 | (append ? 0 : isoburn_ropt_pretend_blank));
    extensions = isoburn_igopt_rockridge | isoburn_igopt_joliet;
    if (q->iso9660 || q->joliet || q->udf) {
        if (q->udf) {
            result = kNoFormat;
            goto done;
        } /* no UDF writer here */
        extensions = q->joliet ? (isoburn_igopt_rockridge | isoburn_igopt_joliet) : isoburn_igopt_rockridge;
    }
    if (isoburn_igopt_set_extensions(gopts, extensions) <= 0) {
        result = kNoFormat;
        goto done;
    }
    if (isoburn_read_image(d->drive, ropts, &image) <= 0 || !image) {
        result = append ? kImport : kNoFormat;
        goto done;
    }
    IsoDir* root = iso_image_get_root(image);
    if (!root) {
        result = kRoot;
        goto done;
    }
    /* A folder's entries become the root's; one file becomes a root entry. */
    if ((q->directory ? iso_tree_add_dir_rec(image, root, q->path) : iso_tree_add_node(image, root, q->path, NULL)) <
        0) {
        result = kAddTree;
        goto done;
    }
    if (q->volume) {
        if (strlen(q->volume) > 32) {
            result = kNoFormat;
            goto done;
        }
        iso_image_set_volume_id(image, q->volume);
    }
    if (isoburn_prepare_disc(d->drive, &disc, gopts) <= 0 || !disc) {
        result = kResultImage;
        goto done;
    }
    /* A session larger than the room left is refused before anything of it
       is written: a medium that runs out mid-write is not always told. */
    {
        const off_t room = isoburn_disc_available_space(d->drive, opts);
        const int sectors = burn_disc_get_sectors(disc);
        if (sectors > 0 && (off_t)sectors * 2048 > room) {
            isoburn_cancel_prepared_write(d->drive, NULL, 0);
            result = kWriteFailed;
            goto done;
        }
        int lba = 0, nwa = 0;
        if (sectors > 0 && isoburn_disc_track_lba_nwa(d->drive, opts, 0, &lba, &nwa) > 0 && nwa >= 0)
            q->session_end = ((long long)nwa + sectors) * 2048;
    }

    /* A drive whose earlier write is still winding down (a cancelled one
       ends its worker a little after the drive is idle) refuses a new one
       without a word: the drive never leaves idle. Such a write is asked
       again, for a few seconds at most. */
    for (int attempt = 0;; ++attempt) {
        isoburn_disc_write(opts, disc);
        if (burn_drive_get_status(d->drive, NULL) != BURN_DRIVE_IDLE || attempt >= 100) break;
        usleep(50000);
    }
    /* The write's start is reported as 0 %, also when it ends before the
       first look at its state. */
    if (progress) progress((int)BURN_DRIVE_WRITING, 1, 0, context);
    for (;;) {
        struct burn_progress p;
        memset(&p, 0, sizeof p);
        const enum burn_drive_status s = burn_drive_get_status(d->drive, &p);
        if (s == BURN_DRIVE_IDLE) break;
        if (progress && s == BURN_DRIVE_WRITING) progress((int)s, p.sectors, p.sector, context);
        if (!stopped && cancelled && cancelled(context)) {
            burn_drive_cancel(d->drive);
            stopped = 1;
        }
        usleep(20000);
    }
    /* A cancelled write ends the image thread of libisofs too, so that it
       holds nothing of the next write's. */
    if (stopped) {
        result = kCancelled;
        isoburn_cancel_prepared_write(d->drive, NULL, 0);
    } else if (!isoburn_drive_wrote_well(d->drive) || isoburn_activate_session(d->drive) <= 0) result = kWriteFailed;
    isoburn_sync_after_write(d->drive, NULL, 0);

done:
    if (disc) burn_disc_free(disc);
    if (image) iso_image_unref(image);
    if (gopts) isoburn_igopt_destroy(&gopts, 0);
    if (ropts) isoburn_ropt_destroy(&ropts, 0);
    if (opts) burn_write_opts_free(opts);
    return result;
}
