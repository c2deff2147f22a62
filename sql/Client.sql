-- The record store "Client.db": per-room check-in times and the card-issue journal.
-- Make one for an installation with: sqlite3 Client.db < Client.sql
-- Date-times are local-time text "YYYY-MM-DD HH:MM:SS.SSS"; booleans 0 or 1.
PRAGMA journal_mode = WAL;
-- The server opens only a file that says it holds this schema.
PRAGMA user_version = 1;

CREATE TABLE T_Room (
  RoomNo          TEXT,
  LastCheckInTime TEXT
);

CREATE TABLE T_IssueCardRecord (
  RegisterId      TEXT,
  CardNo          TEXT,
  RoomNo          TEXT,
  CardType        INTEGER,
  LastCheckInTime TEXT,
  CheckInTime     TEXT,
  CheckOutTime    TEXT,
  IsCopy          INTEGER,
  GuestName       TEXT,
  OpratingTime    TEXT
);
