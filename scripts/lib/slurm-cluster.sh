# A throwaway single-node Slurm cluster for the tests (Debian's slurm-wlm and munge, run as
# root, no systemd, no cgroups): sourced by scripts/test-slurm and the batch's Slurm tests.
# Defines functions only; nothing runs on sourcing.
#
#   slurm_cluster_require            the packages, installed when missing
#   slurm_cluster_start              a new cluster: state wiped, free ports, its own munge
#   slurm_cluster_wait JOBID [SECS]  waits for every task; prints "JOBID TASK STATE EXIT" lines
#   slurm_cluster_stop               cancels every job, stops the daemons; safe to call twice
#
# Everything lives under $SLURM_CLUSTER_DIR (default build/slurm of the repository): config,
# state, spool, logs, the munge key and socket, and work/ for the tests' files. SLURM_CONF is
# exported for the client commands (sbatch, squeue, scancel, scontrol).

SLURM_CLUSTER_DIR=${SLURM_CLUSTER_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/slurm}
export SLURM_CONF=$SLURM_CLUSTER_DIR/etc/slurm.conf

slurm_cluster_require() {
  command -v slurmctld >/dev/null && command -v slurmd >/dev/null &&
    command -v sbatch >/dev/null && command -v munged >/dev/null && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # Without --no-install-recommends apt brings 33 packages instead of 6.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends slurmctld slurmd slurm-client munge >/dev/null
}

# True if PID exists and is not a zombie (an init that reaps orphans lazily leaves them).
_slurm_cluster_alive() {
  local st
  st=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $st != Z* ]]
}

_slurm_cluster_port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Two neighbouring ports that nothing listens on, for slurmctld and slurmd: other clusters (a
# real one, another checkout's tests) may hold the usual 6817 and 6818.
_slurm_cluster_pick_ports() {
  local try base
  for try in $(seq 1 50); do
    base=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    if _slurm_cluster_port_free "$base" && _slurm_cluster_port_free $((base + 1)); then
      SLURM_CLUSTER_CTLD_PORT=$base
      SLURM_CLUSTER_SLURMD_PORT=$((base + 1))
      return 0
    fi
  done
  echo "slurm-cluster: no two free ports found" >&2
  return 1
}

_slurm_cluster_write_config() {
  # At least four CPUs, so that a four-task array runs at once on a two-core machine too
  # (SlurmdParameters=config_overrides lets the node declare more than it has).
  local S=$SLURM_CLUSTER_DIR ncpu=${SLURM_CLUSTER_CPUS:-$(nproc)}
  [ "$ncpu" -ge 4 ] || ncpu=4
  cat >"$SLURM_CONF" <<CONF
ClusterName=pelorin
SlurmctldHost=localhost
NodeName=localhost CPUs=$ncpu State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$S/munge/munge.sock
SlurmctldPort=$SLURM_CLUSTER_CTLD_PORT
SlurmdPort=$SLURM_CLUSTER_SLURMD_PORT
StateSaveLocation=$S/state
SlurmdSpoolDir=$S/spool
SlurmctldPidFile=$S/run/slurmctld.pid
SlurmdPidFile=$S/run/slurmd.pid
SlurmctldLogFile=$S/log/slurmctld.log
SlurmdLogFile=$S/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$S/log/jobcomp.txt
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
CONF
}

# The daemons up and the node idle, or 1 after their logs.
_slurm_cluster_launch() {
  local S=$SLURM_CLUSTER_DIR i
  slurmctld -f "$SLURM_CONF" || return 1
  slurmd -f "$SLURM_CONF" || return 1
  for i in $(seq 1 300); do  # up to 30 s; it takes well under one
    [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] &&
      _slurm_cluster_alive "$(cat "$S/run/slurmctld.pid" 2>/dev/null)" &&
      _slurm_cluster_alive "$(cat "$S/run/slurmd.pid" 2>/dev/null)" && return 0
    sleep 0.1
  done
  return 1
}

slurm_cluster_start() {
  local S=$SLURM_CLUSTER_DIR attempt
  # A cluster of this folder that is still up goes first: its state is about to be wiped.
  [ -d "$S/run" ] && slurm_cluster_stop
  for attempt in 1 2 3; do
    # Never reuse state: the jobs of an earlier run would be recovered and run again.
    rm -rf "$S"
    mkdir -p "$S"/{etc,state,spool,log,run,munge,work}
    chmod 755 "$S" "$S/munge"  # munged refuses a socket folder that others cannot search
    dd if=/dev/urandom of="$S/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$S/munge/munge.key"
    munged --socket="$S/munge/munge.sock" --key-file="$S/munge/munge.key" \
      --log-file="$S/log/munged.log" --pid-file="$S/run/munged.pid" \
      --seed-file="$S/munge/munged.seed" || return 1
    _slurm_cluster_pick_ports || return 1
    _slurm_cluster_write_config
    _slurm_cluster_launch && return 0
    # Most likely another process took a port between the check and the bind: again, anew.
    echo "slurm-cluster: the cluster did not come up (attempt $attempt); its logs:" >&2
    tail -n 5 "$S"/log/*.log >&2 || true
    slurm_cluster_stop
  done
  return 1
}

# Waits until no task of job $1 is pending or running (at most $2 seconds, default 600), then
# prints "JOBID TASK STATE EXIT:SIGNAL" per task, in task order; 1 when any task did not
# complete, 2 on a timeout. Finished jobs stay visible to scontrol for 300 s.
slurm_cluster_wait() {
  local jid=$1 timeout=${2:-600} t0=$SECONDS out
  while [ -n "$(squeue -h -j "$jid" -t PD,R,CG,CF,S,RQ,RS,RH -o %i 2>/dev/null)" ]; do
    if ((SECONDS - t0 > timeout)); then
      echo "slurm-cluster: job $jid still runs after $timeout s" >&2
      return 2
    fi
    sleep 0.2
  done
  out=$(scontrol -o show job "$jid") || return 2
  printf '%s\n' "$out" | awk '{ delete f
    for (i = 1; i <= NF; i++) { k = $i; sub(/=.*/, "", k); v = $i; sub(/^[^=]*=/, "", v); f[k] = v }
    print f["ArrayJobId"] == "" ? f["JobId"] : f["ArrayJobId"],
          (f["ArrayTaskId"] == "" ? "-" : f["ArrayTaskId"]), f["JobState"], f["ExitCode"] }' |
    sort -n -k2
  [ "$(printf '%s\n' "$out" | grep -vc 'JobState=COMPLETED')" = 0 ]
}

slurm_cluster_stop() {
  local S=$SLURM_CLUSTER_DIR pids="" p i f up mpid=""
  for f in slurmctld slurmd; do
    [ -s "$S/run/$f.pid" ] && pids="$pids $(cat "$S/run/$f.pid")"
  done
  [ -s "$S/run/munged.pid" ] && mpid=$(cat "$S/run/munged.pid")
  if [ -s "$S/run/slurmctld.pid" ] && _slurm_cluster_alive "$(cat "$S/run/slurmctld.pid")"; then
    # Without the cancel, job steps and their tasks outlive slurmd.
    scancel --full --signal=KILL --user=root 2>/dev/null || true
    for i in $(seq 1 100); do
      [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
      sleep 0.1
    done
    scontrol shutdown >/dev/null 2>&1 || true  # stops slurmctld and slurmd
    for i in $(seq 1 100); do
      up=0
      for p in $pids; do _slurm_cluster_alive "$p" && up=1; done
      [ $up = 0 ] && break
      sleep 0.1
    done
  fi
  if [ -n "$mpid" ]; then
    munged --socket="$S/munge/munge.sock" --stop >/dev/null 2>&1 || true
    for i in $(seq 1 20); do _slurm_cluster_alive "$mpid" || break; sleep 0.1; done
  fi
  # The last resort, for this cluster's own daemons only: a stale PID file may name a
  # process that has since taken the number.
  for p in $pids $mpid; do
    if _slurm_cluster_alive "$p" &&
      [[ $(ps -o comm= -p "$p" 2>/dev/null) =~ ^(slurmctld|slurmd|munged)$ ]]; then
      kill -9 "$p" 2>/dev/null || true
    fi
  done
  rm -f "$S"/run/*.pid
  return 0
}
