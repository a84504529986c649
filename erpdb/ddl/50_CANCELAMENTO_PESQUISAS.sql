-- The trade name the cancellation dialog's look-up of destination orders shows for the order's client.
ALTER TABLE KORDA_VEN.ENTIDADE ADD COLUMN FANTASIA VARCHAR2(60);
