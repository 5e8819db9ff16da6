#pragma once
// Two partition cursors walked as one stream in time order. Each partition
// keeps its current record; the side handed out last is advanced on the next
// step. After a change of direction the first step hands out the last record
// again (as a single partition cursor does), so paging can step back over it.
#include "libs/dornik/db_result.h"
#include "libs/dornik/db_time.h"

namespace dornik {

// The result of a walk over both partitions when neither delivered: both at
// an end, the event partition's; otherwise the failure that is not an end.
inline int CombineResults(int evt, int con) {
    auto end = [](int r) { return r == FS_EOF_DATA || r == DB_BOF_DATA; };
    if (end(evt) && end(con)) return evt;
    if (end(evt)) return con;
    return evt;
}

// The side a time-ordered walk over both partitions takes next, given which
// sides hold a record: forward the earlier record, the event partition's (1)
// on equal times; backward the later, the continuous partition's (0) on
// equal times. -1 when neither holds one.
template <typename Rec>
int PickSide(const Rec (&cur)[2], const bool (&ready)[2], int direction) {
    if (!ready[0] && !ready[1]) return -1;
    if (ready[0] != ready[1]) return ready[0] ? 0 : 1;
    const int c = CDBTime::Compare(cur[0].Sec(), cur[0].Usec(), cur[1].Sec(), cur[1].Usec(), true);
    return direction == 0 ? (c < 0 ? 0 : 1) : (c >= 0 ? 0 : 1);
}

template <typename Rec>
class CMergedWalk {
public:
    void Reset() {
        for (int p = 0; p < 2; ++p) {
            m_In[p] = false;
            m_Status[p] = DB_ROOT_MISSING;
            m_Cur[p].Clear();
        }
        m_Last = -1;
        m_Fresh = false;
    }
    // Partition p took part with the result of its first search.
    void Start(int p, int status, const Rec& rec, int direction) {
        m_In[p] = true;
        m_Status[p] = status;
        m_Cur[p] = rec;
        m_Dir = direction;
        m_Last = -1;
        m_Fresh = true;
    }
    void Leave(int p, int status) {
        m_In[p] = false;
        m_Status[p] = status;
    }

    // step(p, rec, direction): one matching record of partition p in the direction, into rec.
    template <typename StepFn>
    int Next(int direction, Rec& out, const StepFn& step) {
        if (direction != m_Dir) Turn(direction, step);
        if (m_Fresh) {
            m_Fresh = false;
        } else if (m_Last >= 0) {
            m_Status[m_Last] = step(m_Last, m_Cur[m_Last], m_Dir);
        }
        return Pick(out);
    }

    template <typename StepFn>
    void Turn(int direction, const StepFn& step) {
        if (direction == m_Dir) return;
        for (int p = 0; p < 2; ++p) {
            if (!m_In[p]) continue;
            // The side handed out last gives its record again; a record read
            // ahead and not handed out is passed over once more.
            const bool ahead = p != m_Last && m_Status[p] == DB_OK && !m_Fresh;
            m_Status[p] = step(p, m_Cur[p], direction);
            if (ahead && m_Status[p] == DB_OK) m_Status[p] = step(p, m_Cur[p], direction);
        }
        m_Dir = direction;
        m_Last = -1;
        m_Fresh = true;
    }

    // The side whose steps alone the next Next calls in direction hand out:
    // the side handed out last while the other holds no record; -1 otherwise.
    int SoleSide(int direction) const {
        if (direction != m_Dir || m_Fresh || m_Last < 0) return -1;
        const int other = 1 - m_Last;
        return m_In[other] && m_Status[other] == DB_OK ? -1 : m_Last;
    }
    // The caller stepped the sole side itself and handed out its records,
    // `last` the latest: as after as many calls of Next.
    void HandedOut(int p, const Rec& last) {
        m_Cur[p] = last;
        m_Status[p] = DB_OK;
        m_Last = p;
    }

    int Status(int p) const { return m_Status[p]; }
    int LastSide() const { return m_Last; }

private:
    int Pick(Rec& out) {
        const bool ready[2] = {m_In[0] && m_Status[0] == DB_OK, m_In[1] && m_Status[1] == DB_OK};
        m_Last = PickSide(m_Cur, ready, m_Dir);
        if (m_Last < 0) return CombineResults(m_Status[1], m_Status[0]);
        out = m_Cur[m_Last];
        return DB_OK;
    }

    Rec m_Cur[2]{};
    int m_Status[2] = {DB_ROOT_MISSING, DB_ROOT_MISSING};
    bool m_In[2] = {false, false};
    int m_Last = -1;
    int m_Dir = 0;
    bool m_Fresh = false;
};

}  // namespace dornik
