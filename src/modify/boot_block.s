; prodisk boot loader: block 0 of every volume that CREATEVOLUME makes.
;
; It finds the file PRODOS (type $FF, a seedling or a sapling) in the volume
; directory, loads it at $2000 and jumps there with the slot times 16 in X.
; Without such a file, when it does not fit in $2000-$BFFF or a block device
; reports a read error, it shows a message and waits. Sparse blocks load as
; zeros.
;
; To fit in 512 bytes it leaves out: a limit on the tries to find a Disk II
; sector (an unreadable floppy keeps the drive turning and shows nothing), the
; check of the track number in the address field, the refusal of a block
; number past the 280 blocks of a floppy, and the EOF byte above 64 KB (only
; the low 16 bits of the length are looked at).
;
; Assemble with ca65 and link with boot_block.cfg: assemble_boot_block.sh does
; both and rewrites boot_block.cpp, and tests/boot_block_test.cpp checks that
; the checked-in bytes are those of this source.
;
; Two ways in, both at $0801 with the slot times 16 in X:
;
; - A block device (a card whose ROM byte $CnFF is not zero): its ROM has read
;   all of block 0 into $0800-$09FF. Further blocks come from the card's ProDOS
;   block entry at $Cn00 + ($CnFF): command in $42, unit in $43, buffer in
;   $44-$45, block in $46-$47; carry set on return means an error.
;
; - A Disk II (ROM byte $CnFF zero): its ROM has read only physical sector 0
;   of track 0, the first half of block 0, into $0800. Everything that runs
;   before the second half is in must lie in $0800-$08FF. The second half is
;   physical sector 2; the ROM's sector routine at $Cn5C fetches it into $0900
;   and comes back to $0801 once more. For every other block the loader moves
;   the head itself through the stepper phases and reads and decodes the
;   6-and-2 sectors itself, because the ROM cannot leave the track under the
;   head. Block b lies on track b / 8 in two physical sectors (sectab).
;
; Memory: $0800-$09FF this block, $0A00-$0AFF sector scratch and the nibble
; decoding table, $0C00-$0DFF one directory or index block, $2000-$BFFF the
; loaded file. Zero page $50-$5E is ours; $42-$47 carry the block call.

        .setcpu "6502"

; Monitor entry point
COUT    = $FDED                 ; print the character in A

; Disk II soft switches, added to $C080 + slot * 16
PHASE_OFF  = $C080              ; + 2 * phase; one more turns the phase on
PHASE_ON   = $C081
MOTOR_OFF  = $C088
MOTOR_ON   = $C089
DATA_LATCH = $C08C              ; a nibble is ready when bit 7 is set

; ProDOS block call
CMD     = $42
UNIT    = $43
BUFL    = $44
BUFH    = $45
BLKL    = $46
BLKH    = $47
CMD_READ = 1

; Our zero page
slot16   = $50                  ; slot times 16
entry    = $51                  ; the directory entry being looked at
halftrack = $53                 ; where the head is
sector   = $55                  ; the physical sector being read
scratch  = $56
loaded   = $57                  ; data blocks still to load
dirleft  = $58                  ; directory blocks left to read

; Buffers
auxbuf  = $0A00                 ; the 86 six-bit values of a sector's low bits
denib   = $0A00                 ; denib + nibble = its six-bit value ($96-$FF)
staging = $0B00                 ; the 256 six-bit values of a sector's high bits
dirbuf  = $0C00                 ; a directory block
LOAD_PAGE = $20                 ; the file goes to $2000 ...
MAX_BLOCKS = 80                 ; ... and ends by $BFFF

; Directory entries
ENTRY_LENGTH  = 39
ENTRIES_PER_BLOCK = 13
SEEDLING_NAME6 = $16            ; storage type 1, name length 6
ENTRY_TYPE    = $10
ENTRY_EOF     = $15
SYSTEM_TYPE   = $FF

; Apple II text (the high bit set), last character first
.macro  backwards string
        .repeat .strlen(string), i
        .byte   .strat(string, .strlen(string) - 1 - i) | $80
        .endrepeat
.endmacro

        .segment "BLOCK0"

; The Disk II ROM reads physical sectors 0 up to this count minus one, all on
; track 0, into $0800, $0900, $0A00: sector 2 is the second half of block 0.
        .byte   3

start:  stx     slot16
        txa
        lsr
        lsr
        lsr
        lsr
        ora     #$C0
        sta     BUFH            ; ($44) = $Cn00, the card's ROM
        ldy     #0
        sty     BUFL            ; stays 0: every buffer starts a page
        dey
        lda     (BUFL),y        ; $CnFF
        beq     disk2_start
        sta     block_call+1    ; a block device: its entry is $Cn00 + ($CnFF)
        lda     BUFH
        sta     block_call+2
        stx     UNIT            ; drive 1
        bne     find_system     ; always

; A Disk II: move sector 2 down next to sector 0, and get ready to read.
disk2_start:
:       lda     $0A00-1,y       ; Y = $FF: the last byte of the block is spare
        sta     $0900-1,y
        dey
        bne     :-
        .assert * <= $0900, error, "the Disk II start must fit in the first sector"
        txa
        ora     #<DATA_LATCH    ; the slot's data latch, for the timed loops
        sta     aux_read+1
        sta     primary_read+1
        sta     checksum_read+1
        lda     PHASE_OFF,x     ; the head rests on track 0: phase 0 off
; The valid nibbles in ascending order stand for $00-$3F: bit 7 set, two
; neighbouring ones among bits 0-6, and at most one pair of neighbouring zeros.
        ldx     #$80
make_denib:
        stx     scratch
        txa
        lsr
        and     scratch
        and     #$3F
        beq     :+
        txa
        lsr
        ora     scratch
        eor     #$FF            ; a one for each pair of zeros
        sta     scratch
        dec     scratch
        and     scratch
        bne     :+
        tya
        sta     denib,x
        iny
:       inx
        bne     make_denib
        stx     halftrack       ; the ROM left the head on track 0

; Walk the volume directory chain from block 2 (256 blocks at most).
find_system:
        lda     #2
        sta     BLKL
        lsr
        sta     CMD             ; read (a Disk II ignores it)
        lsr
        sta     BLKH
        sta     dirleft
next_dir_block:
        lda     #>dirbuf
        sta     BUFH
        sta     entry+1
        jsr     read_block
        lda     #<(dirbuf+4)
        sta     entry
check_entry:
        ldy     #6
name_loop:
        lda     (entry),y
        cmp     system_name-1,y
        bne     next_entry
        dey
        bne     name_loop
        lda     (entry),y       ; carry set: storage type 1 or 2, name length 6
        sbc     #SEEDLING_NAME6
        pha                     ; 0 for a seedling (taken back in found)
        and     #$EF
        bne     next_entry
        ldy     #ENTRY_TYPE
        lda     (entry),y
        cmp     #SYSTEM_TYPE
        beq     found
next_entry:
        lda     entry
        clc
        adc     #ENTRY_LENGTH
        sta     entry
        bcc     :+
        inc     entry+1
:       cmp     #<(dirbuf+4+ENTRIES_PER_BLOCK*ENTRY_LENGTH)
        bne     check_entry
        lda     dirbuf+2        ; the next block of the directory
        sta     BLKL
        lda     dirbuf+3
        sta     BLKH
        ora     BLKL
        beq     fail
        dec     dirleft
        bne     next_dir_block

fail:   ldy     #message_end-message
print:  lda     message-1,y     ; the text is stored last character first
        jsr     COUT
        dey
        bne     print
wait:   beq     wait            ; until the user restarts

; The entry of PRODOS: its key block, and a length that fits $2000-$BFFF.
found:  iny                     ; the key block
        lda     (entry),y
        sta     BLKL
        iny
        lda     (entry),y
        sta     BLKH
        ldy     #ENTRY_EOF
        lda     (entry),y
        cmp     #1              ; carry: a partly used last page
        iny
        lda     (entry),y
        adc     #$FF            ; pages rounded up, less two
        cmp     #2 * MAX_BLOCKS ; (an empty file gives $FF)
        bcs     fail
        lsr                     ; the last block: (EOF + 511) / 512 - 1
        sta     loaded
; The key block goes to $2000: a seedling's data, or a sapling's index, whose
; data blocks are then read from the last to the first, so that the index is
; overwritten only by the first.
        lda     #LOAD_PAGE
        sta     BUFH
        jsr     read_block
        pla
        beq     start_system
load_block:
        ldx     loaded
        txa
        asl
        adc     #LOAD_PAGE
        sta     BUFH
        lda     LOAD_PAGE*256,x
        sta     BLKL
        lda     LOAD_PAGE*256+256,x
        sta     BLKH
        ora     BLKL
        bne     read_data
        tay                     ; a hole reads as zeros
        ldx     #2
zero_fill:
        sta     (BUFL),y
        iny
        bne     zero_fill
        inc     BUFH
        dex
        bne     zero_fill
        beq     next_data       ; always
read_data:
        jsr     read_block
next_data:
        dec     loaded
        bpl     load_block
start_system:
        ldx     slot16
        jmp     LOAD_PAGE*256

; Reads block (BLKL, BLKH) into pages BUFH and BUFH + 1; a failure shows the
; message. A block device's entry replaces the Disk II reader below.
read_block:
block_call:
        jsr     disk2_read_block
        bcs     fail
        rts

; Disk II: block b is on track b / 8, in the physical sectors
; 4 * (b mod 4) + (b / 4 mod 2) and two further on.
disk2_read_block:
        lda     BLKL
        asl
        asl
        and     #$0C
        sta     sector
        lda     BLKH
        lsr
        lda     BLKL
        ror
        lsr
        lsr                     ; carry: bit 2 of the block number
        bcc     :+
        inc     sector
:
; Moves the head to the track's half-track, one half step at a time: the
; phase of the next half track is turned on, held while the head gets there,
; and turned off.
        asl
        tay
seek_step:
        cpy     halftrack
        beq     read_sector
        bcs     :+
        dec     halftrack
        .byte   $2C             ; BIT abs: skips the INC
:       inc     halftrack
        lda     halftrack
        and     #3
        asl
        ora     slot16
        tax
        lda     PHASE_ON,x
        lda     #4              ; at least 2 x 1280 cycles
:       dec     scratch
        bne     :-
        sbc     #1
        bne     :-
        lda     PHASE_OFF,x
        bcs     seek_step       ; always

; Reads physical sector (sector) of the track under the head into page BUFH,
; then the sector two further on into the next page when that page is odd.
read_sector:
        ldx     slot16
        lda     MOTOR_ON,x      ; the drive stops a second after the last block
        jsr     prologue
        cmp     #$96
        bne     read_sector
        ldy     #4
:       jsr     read_nibble     ; volume and track
        dey
        bne     :-
        jsr     read_nibble     ; the sector, in 4-and-4
        sec
        rol
        sta     scratch
        jsr     read_nibble
        and     scratch
        cmp     sector
        bne     read_sector
        jsr     prologue
        eor     #$AD            ; and A = 0 to start the chain below
        bne     read_sector
; The data field: 86 values of low bits (the last first), 256 of high bits and
; a checksum; each nibble holds its value XOR the one before. The loops keep
; within the 32 cycles that a nibble takes to pass the head.
        ldx     #86
aux_read:
        ldy     DATA_LATCH      ; the slot's latch, set at the start
        bpl     aux_read
        eor     denib,y
        sta     auxbuf-1,x
        dex
        bne     aux_read
primary_read:
        ldy     DATA_LATCH
        bpl     primary_read
        eor     denib,y
        sta     staging,x
        inx
        bne     primary_read
checksum_read:
        ldy     DATA_LATCH
        bpl     checksum_read
        eor     denib,y
        bne     read_sector
; Byte y takes its two low bits, swapped, from auxbuf + 85 - (y mod 86), two
; bits further up for each 86 bytes.
        tay
        ldx     #85
low_bits:
        lda     staging,y
        lsr     auxbuf,x
        rol
        lsr     auxbuf,x
        rol
        sta     (BUFL),y
        dex
        bpl     :+
        ldx     #85
:       iny
        bne     low_bits
        inc     sector
        inc     sector
        inc     BUFH
        lda     BUFH
        lsr
        bcs     read_sector
        ldx     slot16
        lda     MOTOR_OFF,x
        rts                     ; carry clear

; Waits for D5 AA and returns the nibble after them.
prologue:
        jsr     read_nibble
        cmp     #$D5            ; appears nowhere else on the track
        bne     prologue
        jsr     read_nibble     ; AA
read_nibble:
        lda     DATA_LATCH,x
        bpl     read_nibble
        rts

system_name:
        .byte   "PRODOS"

message:
        backwards "CANNOT LOAD PRODOS"
message_end:
