; prodisk boot loader: block 0 of every volume that CREATEVOLUME makes.
;
; It finds the file PRODOS (type $FF, a seedling or a sapling) in the volume
; directory, loads it at $2000 and jumps there with the slot times 16 in X.
; Without such a file, or when it cannot be read, it shows a message and waits.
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

; Monitor entry points
INIT    = $FB2F                 ; text mode, full window
HOME    = $FC58                 ; clear the screen
COUT    = $FDED                 ; print the character in A

; Disk II ROM: its sector routine and the zero page it works with
DISK2_READ_SECTOR = $5C         ; offset within the card ROM
ROM_BUFFER_LOW  = $26
ROM_BUFFER_PAGE = $27
ROM_SECTOR      = $3D

; Disk II soft switches, added to $C080 + slot * 16
PHASE_OFF  = $C080              ; + 2 * phase; one more turns the phase on
MOTOR_OFF  = $C088
DATA_LATCH = $C08C              ; a nibble is ready when bit 7 is set
READ_MODE  = $C08E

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
ptr      = $51                  ; $Cn00 of the boot card, then $Cn5C
entry    = $53                  ; the directory entry being looked at
halftrack = $55                 ; where the head is
target   = $56                  ; where the head goes
track    = $57                  ; track and physical sector being read
sector   = $58
tries    = $59                  ; nibbles left to find a sector in (2 bytes)
scratch  = $5B
blocks   = $5C                  ; data blocks to load
loaded   = $5D                  ; data blocks loaded so far
dirleft  = $5E                  ; directory blocks left to read

; Buffers
auxbuf  = $0A00                 ; the 86 six-bit values of a sector's low bits
addrbuf = $0A58                 ; the 8 nibbles of an address field, last first
denib   = $0A00                 ; denib + nibble = its six-bit value ($96-$FF)
dirbuf  = $0C00                 ; a directory block, then the index block
index   = dirbuf
LOAD_PAGE = $20                 ; the file goes to $2000 ...
MAX_BLOCKS = 80                 ; ... and ends by $BFFF

; Directory entries
ENTRY_LENGTH  = 39
ENTRIES_PER_BLOCK = 13
SEEDLING_NAME6 = $16            ; storage type 1, name length 6
SAPLING_NAME6  = $26            ; storage type 2, name length 6
ENTRY_TYPE    = $10
ENTRY_KEY     = $11
ENTRY_EOF     = $15
SYSTEM_TYPE   = $FF

; Apple II text: the high bit set
.macro  text    string
        .repeat .strlen(string), i
        .byte   .strat(string, i) | $80
        .endrepeat
.endmacro

        .segment "BLOCK0"

        .byte   $01             ; Disk II ROM: read one sector (sector 0) first

start:  stx     slot16
        lda     disk2           ; set when the ROM was sent for sector 2:
        bne     main            ; this is the second arrival
        txa
        lsr
        lsr
        lsr
        lsr
        ora     #$C0
        sta     ptr+1           ; ptr = $Cn00, the card's ROM
        ldy     #0
        sty     ptr
        sty     ROM_BUFFER_LOW
        dey
        lda     (ptr),y         ; $CnFF
        bne     block_device

; A Disk II. The ROM routine reads sector ($3D) into page ($27), adds one to
; both and goes on while $3D is below the count at $0800. Raising the count to
; 3 makes it stop after sector 2 whether it compares for "below" or "equal".
        inc     disk2
        lda     #3
        sta     $0800
        lda     #2
        sta     ROM_SECTOR
        lda     #$09
        sta     ROM_BUFFER_PAGE
        lda     #DISK2_READ_SECTOR
        sta     ptr
        jmp     (ptr)           ; comes back at $0801

block_device:
        sta     block_call+1    ; the block entry is $Cn00 + ($CnFF)
        lda     ptr+1
        sta     block_call+2
        bne     main            ; always

disk2:  .byte   0               ; not zero when started from a Disk II
        .assert * <= $0900, error, "the Disk II start must fit in the first sector"

; From here on both halves of block 0 are in memory.
main:   ldx     slot16
        lda     disk2
        beq     find_system
        lda     READ_MODE,x
        txa
        ora     #<DATA_LATCH    ; the slot's data latch, for the timed loops
        sta     aux_read+1
        sta     primary_read+1
        sta     checksum_read+1
        ldy     #63
make_denib:
        ldx     nibbles,y
        tya
        sta     denib,x
        dey
        bpl     make_denib
        iny
        sty     halftrack       ; the ROM left the head on track 0

; Walk the volume directory chain from block 2 (256 blocks at most).
find_system:
        lda     #0
        sta     BUFL
        sta     BLKH
        sta     dirleft
        lda     #2
        sta     BLKL
next_dir_block:
        lda     #>dirbuf
        sta     BUFH
        jsr     read_block
        lda     #<(dirbuf+4)
        sta     entry
        lda     #>dirbuf
        sta     entry+1
        ldx     #ENTRIES_PER_BLOCK
check_entry:
        ldy     #0
        lda     (entry),y
        cmp     #SEEDLING_NAME6
        beq     check_name
        cmp     #SAPLING_NAME6
        bne     next_entry
check_name:
        ldy     #6
name_loop:
        lda     (entry),y
        cmp     system_name-1,y
        bne     next_entry
        dey
        bne     name_loop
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
:       dex
        bne     check_entry
        lda     dirbuf+2        ; the next block of the directory
        sta     BLKL
        lda     dirbuf+3
        sta     BLKH
        ora     BLKL
        beq     no_system
        dec     dirleft
        bne     next_dir_block
        beq     no_system

io_error:
        ldy     #read_message-messages
        .byte   $2C             ; BIT abs: skips the next LDY
no_system:
        ldy     #missing_message-messages
        sty     scratch
        jsr     stop_drive
        jsr     INIT
        jsr     HOME
        ldy     scratch
print:  lda     messages,y
        beq     wait
        jsr     COUT
        iny
        bne     print
wait:   beq     wait            ; until the user restarts

; The entry of PRODOS: its key block, and a length that fits $2000-$BFFF.
found:  ldy     #ENTRY_KEY
        lda     (entry),y
        sta     BLKL
        iny
        lda     (entry),y
        sta     BLKH
        ldy     #ENTRY_EOF+2
        lda     (entry),y
        bne     no_system
        ldy     #ENTRY_EOF
        lda     (entry),y
        cmp     #1              ; carry: a partly used last page
        iny
        lda     (entry),y
        adc     #1
        ror                     ; blocks = (EOF + 511) / 512
        beq     no_system
        cmp     #MAX_BLOCKS+1
        bcs     no_system
        sta     blocks
        ldy     #0
        lda     (entry),y
        cmp     #SAPLING_NAME6
        beq     sapling
        lda     BLKL            ; a seedling: its one block, as a one-entry index
        sta     index
        lda     BLKH
        sta     index+256
        lda     #1
        sta     blocks
        bne     load            ; always
sapling:
        lda     #>index
        sta     BUFH
        jsr     read_block
load:   lda     #0
        sta     loaded
load_block:
        lda     loaded
        tax
        asl
        adc     #LOAD_PAGE
        sta     BUFH
        lda     index,x
        sta     BLKL
        lda     index+256,x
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
        beq     next_data
read_data:
        jsr     read_block
next_data:
        inc     loaded
        lda     loaded
        cmp     blocks
        bcc     load_block
        jsr     stop_drive
        jmp     LOAD_PAGE*256

; Reads block (BLKL, BLKH) into page BUFH; a failure shows its message.
read_block:
        lda     disk2
        bne     disk2_read_block
        lda     #CMD_READ
        sta     CMD
        lda     slot16
        sta     UNIT            ; drive 1
block_call:
        jsr     $0000           ; set to the card's block entry
        bcs     read_failed
        rts
read_failed:
        jmp     io_error

; Waits for D5 AA and returns the nibble after them; gives up after (tries).
prologue:
        dec     tries
        bne     :+
        dec     tries+1
        beq     read_failed
:       jsr     read_nibble
        cmp     #$D5
        bne     prologue
        jsr     read_nibble
        cmp     #$AA
        bne     prologue
read_nibble:
        lda     DATA_LATCH,x
        bpl     read_nibble
        rts

stop_drive:
        ldx     slot16
        lda     disk2
        beq     :+
        lda     MOTOR_OFF,x
:       rts

; Disk II: the track and the two sectors of the block.
disk2_read_block:
        lda     BLKH
        lsr
        bne     read_failed     ; past the 280 blocks of a 140 KB disk
        lda     BLKL
        ror
        lsr
        lsr
        cmp     #35
        bcs     read_failed
        sta     track
        asl
        jsr     seek
        lda     BLKL
        and     #7
        tay
        lda     sectab,y
        sta     sector
        jsr     read_sector
        inc     BUFH
        lda     sector
        clc
        adc     #2
        sta     sector
        jsr     read_sector
        dec     BUFH
        rts

; Moves the head to half-track A: each half step turns on the phase ahead,
; waits for the head to settle, and turns off the phase behind; at the end
; every phase is off.
seek:   sta     target
seek_step:
        lda     halftrack
        cmp     target
        beq     seek_done
        pha
        bcs     :+
        inc     halftrack
        bne     :++             ; always
:       dec     halftrack
:       lda     halftrack
        sec
        jsr     phase
        ldx     #4              ; at least 3 x 1280 cycles, about 4 ms
:       dey
        bne     :-
        dex
        bne     :-
        pla
        clc
        jsr     phase
        bcc     seek_step       ; always
seek_done:
        clc
; Turns the phase of half-track A on (carry set) or off (carry clear).
phase:  and     #3
        rol
        ora     slot16
        tax
        lda     PHASE_OFF,x
        rts

; Reads physical sector (sector) of track (track) into page BUFH.
read_sector:
        lda     BUFH
        sta     primary_store+2
        lda     #0
        sta     tries+1         ; 65536 nibbles, about ten turns of the disk
find_address:
        ldx     slot16
        jsr     prologue
        cmp     #$96
        bne     find_address
        ldy     #8
read_address:
        lda     DATA_LATCH,x
        bpl     read_address
        sta     addrbuf-1,y
        dey
        bne     read_address
        lda     addrbuf+5       ; the track, in 4-and-4
        sec
        rol
        and     addrbuf+4
        cmp     track
        bne     find_address
        lda     addrbuf+3       ; the sector
        sec
        rol
        and     addrbuf+2
        cmp     sector
        bne     find_address
        jsr     prologue
        cmp     #$AD
        bne     find_address
; The data field: 86 values of low bits (the last first), 256 of high bits and
; a checksum; each nibble holds its value XOR the one before. The loops keep
; within the 32 cycles that a nibble takes to pass the head.
        ldx     #86
        lda     #0
aux_read:
        ldy     DATA_LATCH      ; the slot's latch, set by main
        bpl     aux_read
        eor     denib,y
        sta     auxbuf-1,x
        dex
        bne     aux_read
primary_read:
        ldy     DATA_LATCH
        bpl     primary_read
        eor     denib,y
primary_store:
        sta     $0000,x         ; the page is set above
        inx
        bne     primary_read
checksum_read:
        ldy     DATA_LATCH
        bpl     checksum_read
        eor     denib,y
        bne     find_address
; Byte y takes its two low bits, swapped, from auxbuf + 85 - (y mod 86), two
; bits further up for each 86 bytes.
        tay
        ldx     #85
low_bits:
        lda     (BUFL),y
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
        rts

; ProDOS block b: physical sectors sectab[b mod 8] and two more, track b / 8.
sectab: .byte   0, 4, 8, 12, 1, 5, 9, 13

; The 64 nibbles of the six-bit values $00-$3F.
nibbles:
        .byte   $96, $97, $9A, $9B, $9D, $9E, $9F, $A6
        .byte   $A7, $AB, $AC, $AD, $AE, $AF, $B2, $B3
        .byte   $B4, $B5, $B6, $B7, $B9, $BA, $BB, $BC
        .byte   $BD, $BE, $BF, $CB, $CD, $CE, $CF, $D3
        .byte   $D6, $D7, $D9, $DA, $DB, $DC, $DD, $DE
        .byte   $DF, $E5, $E6, $E7, $E9, $EA, $EB, $EC
        .byte   $ED, $EE, $EF, $F2, $F3, $F4, $F5, $F6
        .byte   $F7, $F9, $FA, $FB, $FC, $FD, $FE, $FF

system_name:
        .byte   "PRODOS"

messages:
missing_message:
        text    "NO LOADABLE PRODOS FILE ON THIS VOLUME."
        .byte   0
read_message:
        text    "THIS VOLUME CANNOT BE READ."
        .byte   0
