-- The record store on PostgreSQL: per-room check-in times and the card-issue journal, shared by
-- the door-lock servers of several front desks. The server never creates these tables; an
-- administrator does, once, in a database made for them (UTF8 encoding):
--   createdb -E UTF8 doorlock && psql -d doorlock -v ON_ERROR_STOP=1 -f Client.postgresql.sql
-- Date-times are local time, as the front desk reads its clock; flags 0 or 1, as in SQLite.
BEGIN;

CREATE TABLE T_Room (
  RoomNo          text UNIQUE,
  LastCheckInTime timestamp(3) without time zone
);

CREATE TABLE T_IssueCardRecord (
  RegisterId      text,
  CardNo          text,
  RoomNo          text,
  CardType        integer,
  LastCheckInTime timestamp(3) without time zone,
  CheckInTime     timestamp(3) without time zone,
  CheckOutTime    timestamp(3) without time zone,
  IsCopy          integer,
  GuestName       text,
  OpratingTime    timestamp(3) without time zone,
  -- The order rows were written in, as SQLite's rowid: "newest" among equal times.
  RowNo           bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY
);

CREATE INDEX T_IssueCardRecord_CardNo ON T_IssueCardRecord (CardNo);

-- The server uses only a database that says it holds this schema.
CREATE TABLE T_StoreVersion (
  Version integer NOT NULL
);
INSERT INTO T_StoreVersion VALUES (1);

COMMIT;
